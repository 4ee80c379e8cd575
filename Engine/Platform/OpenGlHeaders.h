#pragma once

// OpenGL's own API headers and GLU. Windows' gl.h and glu.h want three macros of windows.h (the
// calling conventions and the import declaration); they are given here, so that the renderer sees
// neither windows.h nor the many macros it defines.
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#define WINGDIAPI __declspec(dllimport)
#define CALLBACK __stdcall
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

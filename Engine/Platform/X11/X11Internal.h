#pragma once

// Shared inside the X11 backend only (windows and the GLX context); nothing above the platform
// layer includes this.
#include "Engine/Platform/Types.h"

#include <X11/Xlib.h>

namespace quellon::Platform::X11
{
	// The main thread's display connection, on which windows are created (null before the first window)
	Display* GetMainDisplay();
	// The X window behind a window handle (0 for null or a destroyed window)
	::Window GetNativeWindow(tWindow i_window);
}

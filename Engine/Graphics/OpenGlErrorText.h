#pragma once

#include "Engine/Platform/OpenGlHeaders.h"

namespace quellon::Graphics
{
	// The text of an OpenGL error code, for the "OpenGL failed to ..." messages
	const char* GetOpenGlErrorText(GLenum i_error);
}

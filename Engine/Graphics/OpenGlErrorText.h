#pragma once

#include "Engine/Platform/OpenGlHeaders.h"

namespace quellon::Graphics
{
	// The text of an OpenGL error code, for the "OpenGL failed to ..." messages
	const char* GetOpenGlErrorText(GLenum i_error);

	// Reads glGetError. On an error it logs the message of i_format followed by ": " and the error's
	// text, and returns true.
	bool LogOpenGlError(const char* i_format, ...) __attribute__((format(printf, 1, 2)));
}

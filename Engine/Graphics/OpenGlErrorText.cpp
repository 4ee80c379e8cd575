#include "Engine/Graphics/OpenGlErrorText.h"

#include "Engine/Foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace quellon::Graphics
{
	const char* GetOpenGlErrorText(const GLenum i_error)
	{
#ifdef __EMSCRIPTEN__
		// The browser has no GLU: its texts for the errors WebGL 2 reports
		switch (i_error)
		{
		case GL_INVALID_ENUM: return "invalid enumerant";
		case GL_INVALID_VALUE: return "invalid value";
		case GL_INVALID_OPERATION: return "invalid operation";
		case GL_OUT_OF_MEMORY: return "out of memory";
		case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
		default: return "Unknown OpenGL error";
		}
#else
		const GLubyte* const text = gluErrorString(i_error);
		return text ? reinterpret_cast<const char*>(text) : "Unknown OpenGL error";
#endif
	}

	bool LogOpenGlError(const char* const i_format, ...)
	{
		const GLenum error = glGetError();
		if (error == GL_NO_ERROR)
		{
			return false;
		}
		// Formatted whole first, so that the log's own limit applies to the line as a whole, as if it
		// had been one format
		std::va_list arguments;
		va_start(arguments, i_format);
		std::va_list argumentsAgain;
		va_copy(argumentsAgain, arguments);
		const int length = std::vsnprintf(nullptr, 0, i_format, arguments);
		va_end(arguments);
		std::string message;
		if (length > 0)
		{
			message.resize(static_cast<std::size_t>(length));
			std::vsnprintf(message.data(), message.size() + 1, i_format, argumentsAgain);
		}
		va_end(argumentsAgain);
		Log::Error("%s: %s", message.c_str(), GetOpenGlErrorText(error));
		return true;
	}
}

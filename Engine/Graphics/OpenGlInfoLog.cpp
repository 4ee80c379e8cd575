/*
 * Reads an info log in two steps, first its length and then the text into a temporary buffer,
 * checking for an OpenGL error after each.
 */
#include "Engine/Graphics/OpenGlInfoLog.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/OpenGlErrorText.h"

#include <cstdlib>

namespace quellon::Graphics
{
	cResultCode ReadInfoLog(const GLuint i_object, const PFNGLGETSHADERIVPROC i_getParameter, const PFNGLGETSHADERINFOLOGPROC i_getInfoLog,
		const sInfoLogFailureTexts& i_failureTexts, std::string& o_info)
	{
		o_info.clear();
		GLint infoLength = 0;
		i_getParameter(i_object, GL_INFO_LOG_LENGTH, &infoLength);
		if (LogOpenGlError("%s", i_failureTexts.length.c_str()))
		{
			return ResultCodes::Failure;
		}
		// The length counts the terminating null, so 0 means that there is no log.
		if (infoLength <= 0)
		{
			return ResultCodes::Success;
		}
		auto* const info = static_cast<GLchar*>(std::malloc(static_cast<std::size_t>(infoLength)));
		if (!info)
		{
			Log::Error("%s", i_failureTexts.allocation.c_str());
			return ResultCodes::OutOfMemory;
		}
		// Keeps the buffer a valid, empty string in case the driver writes nothing.
		info[0] = '\0';
		i_getInfoLog(i_object, infoLength, nullptr, info);
		const bool hasFailed = LogOpenGlError("%s", i_failureTexts.read.c_str());
		if (!hasFailed)
		{
			// Ends within the buffer, whatever the driver wrote
			info[infoLength - 1] = '\0';
			o_info = info;
		}
		// Reached on both outcomes, so a failed read doesn't leak the buffer.
		std::free(info);
		return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
	}
}

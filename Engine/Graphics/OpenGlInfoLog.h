#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/OpenGlHeaders.h"

#include <string>

namespace quellon::Graphics
{
	// What is logged when a step of reading an info log fails
	struct sInfoLogFailureTexts
	{
		std::string length;
		std::string allocation;
		std::string read;
	};

	// The info log of a shader (glGetShaderiv, glGetShaderInfoLog) or a program (glGetProgramiv,
	// glGetProgramInfoLog); empty when there is none. A failed step is logged with its text (an
	// OpenGL error's text follows after ": ") and leaves o_info empty.
	cResultCode ReadInfoLog(GLuint i_object, PFNGLGETSHADERIVPROC i_getParameter, PFNGLGETSHADERINFOLOGPROC i_getInfoLog,
		const sInfoLogFailureTexts& i_failureTexts, std::string& o_info);
}

#include "Engine/Graphics/OpenGlErrorText.h"

#include "Engine/Platform/OpenGlHeaders.h"

namespace quellon::Graphics
{
	const char* GetOpenGlErrorText(const GLenum i_error)
	{
		const GLubyte* const text = gluErrorString(i_error);
		return text ? reinterpret_cast<const char*>(text) : "Unknown OpenGL error";
	}
}

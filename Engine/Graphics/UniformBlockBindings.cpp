/*
 * Looks up each block name in the program and sets its binding point, stopping at the first OpenGL
 * error; blocks bound before it keep their new points.
 */
#include "Engine/Graphics/UniformBlockBindings.h"

#include "Engine/Graphics/OpenGlErrorText.h"
#include "Engine/Graphics/OpenGlFunctions.h"

namespace quellon::Graphics
{
	cResultCode BindUniformBlocks(const std::uint32_t i_program, const std::vector<sUniformBlockBinding>& i_bindings)
	{
		for (const auto& binding : i_bindings)
		{
			const GLuint index = glGetUniformBlockIndex(i_program, binding.blockName.c_str());
			if (LogOpenGlError("OpenGL failed to find the uniform block %s", binding.blockName.c_str()))
			{
				return ResultCodes::Failure;
			}
			// An unknown name raises no OpenGL error, only this index, which glUniformBlockBinding
			// would reject.
			if (index == GL_INVALID_INDEX)
			{
				continue;
			}
			glUniformBlockBinding(i_program, index, binding.binding);
			if (LogOpenGlError("OpenGL failed to bind the uniform block %s to %u", binding.blockName.c_str(), binding.binding))
			{
				return ResultCodes::Failure;
			}
		}
		return ResultCodes::Success;
	}
}

/*
 * Builds a drawable program out of two shaders and applies it, with its render states, before a
 * draw. Load creates the object and runs Initialize, which loads both shaders and then calls
 * LinkProgram. CleanUp undoes whatever part of that was reached, so a failed load and the last
 * Release share one path. The program and both shader references belong to the effect until then.
 */
#include "Engine/Graphics/cEffect.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/OpenGlErrorText.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/OpenGlInfoLog.h"
#include "Engine/Graphics/UniformBlockBindings.h"
#include "Engine/Graphics/cShader.h"

#include <new>
#include <string>

namespace
{
	// Every effect draws with the same vertex shader
	constexpr const char* StandardVertexShaderPath = "data/Shaders/Vertex/standard.shader";
}

namespace quellon::Graphics
{
	cResultCode cEffect::Load(const char* const i_fragmentShaderPath, cEffect*& o_effect)
	{
		o_effect = nullptr;
		auto* const effect = new (std::nothrow) cEffect;
		if (!effect)
		{
			Log::Error("Failed to allocate memory for an effect");
			return ResultCodes::OutOfMemory;
		}
		const auto result = effect->Initialize(i_fragmentShaderPath);
		if (result.IsFailure())
		{
			// The only reference goes back here, so Destroy runs and deletes the effect.
			effect->Release();
			return result;
		}
		o_effect = effect;
		return result;
	}

	void cEffect::Destroy()
	{
		CleanUp();
		delete this;
	}

	void cEffect::Bind() const
	{
		glUseProgram(program);
		if (renderStates & Blend)
		{
			glEnable(GL_BLEND);
			glBlendEquation(GL_FUNC_ADD);
			// With a source alpha of 0.25 the pixel becomes 0.25 of the new colour plus 0.75 of
			// the old.
			glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		}
		else
		{
			// These states belong to the context, not to the program, so the off cases must be set
			// too; otherwise the state of the effect bound before would leak into this one.
			glDisable(GL_BLEND);
		}
		if (renderStates & DepthTest)
		{
			glEnable(GL_DEPTH_TEST);
			glDepthFunc(GL_LESS);
		}
		else
		{
			glDisable(GL_DEPTH_TEST);
		}
		// OpenGL writes no depth while GL_DEPTH_TEST is off, so DepthWrite has an effect only
		// together with DepthTest.
		glDepthMask((renderStates & DepthWrite) ? GL_TRUE : GL_FALSE);
		if (renderStates & TwoSided)
		{
			glDisable(GL_CULL_FACE);
		}
		else
		{
			glEnable(GL_CULL_FACE);
			glFrontFace(GL_CCW);
		}
	}

	cResultCode cEffect::Initialize(const char* const i_fragmentShaderPath)
	{
		auto result = cShader::Load(StandardVertexShaderPath, vertexShader, cShader::eType::Vertex);
		if (result.IsSuccess())
		{
			result = cShader::Load(i_fragmentShaderPath, fragmentShader, cShader::eType::Fragment);
		}
		if (result.IsSuccess())
		{
			// 2 | 4 = 6: Bind then turns blending off, tests and writes depth, and culls faces.
			renderStates = DepthTest | DepthWrite;
			result = LinkProgram(i_fragmentShaderPath);
		}
		if (result.IsFailure())
		{
			// Load's Release leads to CleanUp once more, which then finds only zeros and nulls.
			// The first failure is what the caller gets, not the clean-up's result.
			CleanUp();
		}
		return result;
	}

	cResultCode cEffect::LinkProgram(const char* const i_fragmentShaderPath)
	{
		// Stored in the member at once, so the early returns below can leave the deletion to
		// Initialize.
		program = glCreateProgram();
		if (LogOpenGlError("OpenGL failed to create a program"))
		{
			return ResultCodes::Failure;
		}
		if (program == 0)
		{
			Log::Error("OpenGL failed to create a program");
			return ResultCodes::Failure;
		}
		glAttachShader(program, vertexShader->GetShaderId());
		if (LogOpenGlError("OpenGL failed to attach the vertex shader to the program"))
		{
			return ResultCodes::Failure;
		}
		glAttachShader(program, fragmentShader->GetShaderId());
		if (LogOpenGlError("OpenGL failed to attach the fragment shader to the program"))
		{
			return ResultCodes::Failure;
		}
		glLinkProgram(program);
		if (LogOpenGlError("OpenGL failed to link the program"))
		{
			return ResultCodes::Failure;
		}
		std::string linkInfo;
		{
			const sInfoLogFailureTexts failureTexts = { "OpenGL failed to get the length of the program link info",
				"Failed to allocate memory for the program link info", "OpenGL failed to get link info of the program" };
			if (const auto infoResult = ReadInfoLog(program, glGetProgramiv, glGetProgramInfoLog, failureTexts, linkInfo); infoResult.IsFailure())
			{
				return infoResult;
			}
		}
		// A failed link raises no OpenGL error, so the status has to be asked for. The info log
		// was read first to have its text ready for the message.
		GLint didLink = GL_FALSE;
		glGetProgramiv(program, GL_LINK_STATUS, &didLink);
		if (LogOpenGlError("OpenGL failed to find out if linking of the program succeeded"))
		{
			return ResultCodes::Failure;
		}
		if (didLink == GL_FALSE)
		{
			// The driver's info names neither file, and the vertex shader is the same for every effect
			Log::Error("The program failed to link: %s and %s: %s", StandardVertexShaderPath, i_fragmentShaderPath, linkInfo.c_str());
			return ResultCodes::Failure;
		}
		// Warnings of a successful link are not logged
		if (const auto result = BindUniformBlocks(program, vertexShader->GetBlockBindings()); result.IsFailure())
		{
			return result;
		}
		return BindUniformBlocks(program, fragmentShader->GetBlockBindings());
	}

	cResultCode cEffect::CleanUp()
	{
		auto result = ResultCodes::Success;
		// The program goes before the shaders: OpenGL keeps a deleted shader alive for as long as
		// it is attached to a program.
		if (program != 0)
		{
			glDeleteProgram(program);
			if (LogOpenGlError("OpenGL failed to delete the program"))
			{
				// The failure is remembered, but the shaders are still released.
				result = ResultCodes::Failure;
			}
			program = 0;
		}
		if (vertexShader)
		{
			vertexShader->Release();
			vertexShader = nullptr;
		}
		if (fragmentShader)
		{
			fragmentShader->Release();
			fragmentShader = nullptr;
		}
		return result;
	}
}

/*
 * Turns a shader source file into a compiled OpenGL shader object. Load reads the file, creates
 * the object, enters it in the shader registry and has Initialize compile it. Where the platform
 * needs GLSL ES, the source is rewritten first, and the block bindings that come with the rewrite
 * are kept for the effect that links the shader. The last Release ends in Destroy, which takes the
 * shader off the registry and deletes its OpenGL object.
 */
#include "Engine/Graphics/cShader.h"

#include "Engine/Foundation/Files.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/OpenGlErrorText.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/OpenGlInfoLog.h"
#include "Engine/Graphics/ShaderRegistry.h"
#include "Engine/Platform/ShadingLanguage.h"

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace quellon::Graphics
{
	cResultCode cShader::Load(const char* const i_path, cShader*& o_shader, const eType i_type)
	{
		o_shader = nullptr;
		// Checked before anything is read or allocated; Initialize relies on it, as it treats
		// whatever isn't Vertex as Fragment.
		if ((i_type != eType::Vertex) && (i_type != eType::Fragment))
		{
			Log::Error("An attempt was made to load a shader with an invalid type (%i)", static_cast<int>(i_type));
			return ResultCodes::Failure;
		}
		sDataBuffer source;
		std::string errorMessage;
		if (const auto result = Files::LoadWholeFile(i_path, source, &errorMessage); result.IsFailure())
		{
			Log::Error("Failed to load shader from file %s: %s", i_path, errorMessage.c_str());
			// The buffer is released by hand, so each way out of this method from here on has its
			// own Free.
			source.Free();
			return result;
		}
		auto* const shader = new (std::nothrow) cShader;
		if (!shader)
		{
			Log::Error("Failed to allocate memory for the shader %s", i_path);
			source.Free();
			return ResultCodes::OutOfMemory;
		}
		shader->type = static_cast<std::uint8_t>(i_type);
		// Registered before Initialize so that a failed compile can go through the ordinary
		// Release, whose Destroy removes the entry again.
		if (const auto result = AddToShaderRegistry(shader); result.IsFailure())
		{
			Log::Error("Failed to allocate memory for the shader %s", i_path);
			// A plain delete is enough: the shader isn't listed and has no OpenGL object yet.
			delete shader;
			source.Free();
			return result;
		}
		const auto result = shader->Initialize(i_path, source);
		if (result.IsSuccess())
		{
			o_shader = shader;
		}
		else
		{
			shader->Release();
		}
		// Initialize has handed the text to OpenGL, which keeps its own copy.
		source.Free();
		return result;
	}

	void cShader::Destroy()
	{
		RemoveFromShaderRegistry(this);
		// Still 0 when Initialize failed, as it deletes its own shader object in that case.
		if (shaderId != 0)
		{
			glDeleteShader(shaderId);
			LogOpenGlError("OpenGL failed to delete the shader ID %u", shaderId);
			shaderId = 0;
		}
		delete this;
	}

	cResultCode cShader::Initialize(const char* const i_path, const sDataBuffer& i_source)
	{
		{
			GLboolean isCompilerSupported = GL_FALSE;
			// OpenGL ES allows implementations without a compiler, and this is the query for it.
			glGetBooleanv(GL_SHADER_COMPILER, &isCompilerSupported);
			if (isCompilerSupported == GL_FALSE)
			{
				Log::Error("Compiling shaders at run-time isn't supported on this implementation (this should never happen)");
				return ResultCodes::Failure;
			}
		}

		// Kept in a local until the compile has succeeded, so that Destroy never sees an ID that
		// the failure path below has already deleted.
		const GLuint newShader = glCreateShader((static_cast<eType>(type) == eType::Vertex) ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
		if (LogOpenGlError("OpenGL failed to get an unused shader ID"))
		{
			return ResultCodes::Failure;
		}
		if (newShader == 0)
		{
			Log::Error("OpenGL failed to get an unused shader ID");
			return ResultCodes::Failure;
		}

		auto result = ResultCodes::Success;
		// Deletes the new shader object on every failure below
		const auto fail = [&result, newShader](const cResultCode i_result) {
			result = i_result;
			glDeleteShader(newShader);
			LogOpenGlError("OpenGL failed to delete the shader ID %u", newShader);
			return result;
		};

		// The bytes go in unchanged, with their exact length: no terminating zero is needed
		const auto* sourceText = static_cast<const GLchar*>(static_cast<const void*>(i_source.data));
		auto sourceLength = static_cast<GLint>(i_source.size);
		// Declared outside the branch because sourceText points into its text until glShaderSource
		// has copied it.
		sGlslEsSource esSource;
		if constexpr (Platform::AreShadersGlslEs)
		{
			std::string reason;
			if (!RewriteAsGlslEs(std::string_view(sourceText, i_source.size), static_cast<eType>(type) == eType::Vertex, esSource, reason))
			{
				Log::Error("Failed to rewrite the shader %s as GLSL ES 3.00: %s", i_path, reason.c_str());
				return fail(ResultCodes::Failure);
			}
			sourceText = esSource.text.c_str();
			// The rewritten text has a length of its own; the file's size would cut it short or
			// read past its end.
			sourceLength = static_cast<GLint>(esSource.text.size());
		}
		glShaderSource(newShader, 1, &sourceText, &sourceLength);
		if (LogOpenGlError("OpenGL failed to set the shader source code from %s", i_path))
		{
			return fail(ResultCodes::Failure);
		}
		glCompileShader(newShader);
		if (LogOpenGlError("OpenGL failed to compile the shader source code from %s", i_path))
		{
			return fail(ResultCodes::Failure);
		}
		std::string compilationInfo;
		{
			const std::string path = i_path;
			const sInfoLogFailureTexts failureTexts = { "OpenGL failed to get the length of the shader compilation info of " + path,
				"Failed to allocate memory for compilation info about the shader source code of " + path,
				"OpenGL failed to get compilation info about the shader source code of " + path };
			// Read before the status is known, so that the failure message below can include the
			// compiler's text. ReadInfoLog's own result is passed on, after the shader object is
			// deleted.
			if (const auto infoResult = ReadInfoLog(newShader, glGetShaderiv, glGetShaderInfoLog, failureTexts, compilationInfo); infoResult.IsFailure())
			{
				return fail(infoResult);
			}
		}
		// Source that doesn't compile raises no OpenGL error; only this status tells. It starts as
		// GL_FALSE, so a query that writes nothing counts as a failed compile.
		GLint didCompile = GL_FALSE;
		glGetShaderiv(newShader, GL_COMPILE_STATUS, &didCompile);
		if (LogOpenGlError("OpenGL failed to find if compilation of the shader source code from %s succeeded", i_path))
		{
			return fail(ResultCodes::Failure);
		}
		if (didCompile == GL_FALSE)
		{
			Log::Error("OpenGL failed to compile the shader %s: %s", i_path, compilationInfo.c_str());
			return fail(ResultCodes::Failure);
		}
		// Warnings of a successful compile are not logged
		shaderId = newShader;
		// Without the rewrite esSource is still as it was constructed. LinkProgram applies the
		// bindings after linking, since block indices exist only in a linked program.
		blockBindings = std::move(esSource.blockBindings);
		return ResultCodes::Success;
	}
}

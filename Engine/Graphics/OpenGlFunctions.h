#pragma once

// The OpenGL functions beyond 1.1, fetched by name at run time (Graphics::LoadOpenGlFunctions).
// Null until then, never reset afterwards; the renderer calls them through these pointers.
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/OpenGlHeaders.h"

// Every function fetched by name, in the order in which they are fetched, as
// X(pointer type, variable, name to look up). The pointer types are the OpenGL headers' own, so
// that each signature is written exactly once, by the headers. The last two are the platform's
// context functions (choose a pixel format by attributes, create a context of a requested version):
// only the platform layer knows their names and signatures.
#define QUELLON_OPENGL_FUNCTIONS(X) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLACTIVETEXTUREPROC, glActiveTexture) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLATTACHSHADERPROC, glAttachShader) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBINDBUFFERPROC, glBindBuffer) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBINDBUFFERBASEPROC, glBindBufferBase) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBINDSAMPLERPROC, glBindSampler) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBLENDEQUATIONPROC, glBlendEquation) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBUFFERDATAPROC, glBufferData) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLBUFFERSUBDATAPROC, glBufferSubData) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLCOMPILESHADERPROC, glCompileShader) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLCREATEPROGRAMPROC, glCreateProgram) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLCREATESHADERPROC, glCreateShader) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLDELETESAMPLERSPROC, glDeleteSamplers) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLDELETESHADERPROC, glDeleteShader) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGENBUFFERSPROC, glGenBuffers) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGENSAMPLERSPROC, glGenSamplers) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGETSHADERIVPROC, glGetShaderiv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLINVALIDATEBUFFERDATAPROC, glInvalidateBufferData) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLLINKPROGRAMPROC, glLinkProgram) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLSHADERSOURCEPROC, glShaderSource) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORM1FVPROC, glUniform1fv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORM1IPROC, glUniform1i) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORM2FVPROC, glUniform2fv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORM3FVPROC, glUniform3fv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORM4FVPROC, glUniform4fv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLUSEPROGRAMPROC, glUseProgram) \
	QUELLON_OPENGL_FUNCTION(X, PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) \
	X(Platform::tGlFunction, choosePixelFormatFunction, Platform::ChoosePixelFormatFunctionName) \
	X(Platform::tGlFunction, createContextWithAttributesFunction, Platform::CreateContextWithAttributesFunctionName)
// An OpenGL function is looked up by its own name
#define QUELLON_OPENGL_FUNCTION(X, i_type, i_name) X(i_type, i_name, #i_name)

namespace quellon::Graphics
{
#define QUELLON_DECLARE_OPENGL_FUNCTION(i_type, i_variable, i_name) extern i_type i_variable;
	QUELLON_OPENGL_FUNCTIONS(QUELLON_DECLARE_OPENGL_FUNCTION)
#undef QUELLON_DECLARE_OPENGL_FUNCTION

#define QUELLON_COUNT_OPENGL_FUNCTION(i_type, i_variable, i_name) +1
	inline constexpr unsigned OpenGlFunctionCount = 0 QUELLON_OPENGL_FUNCTIONS(QUELLON_COUNT_OPENGL_FUNCTION);
#undef QUELLON_COUNT_OPENGL_FUNCTION

	struct sOpenGlFunctionEntry
	{
		const char* name;
		void (*store)(Platform::tGlFunction i_address);
	};
	// In the order of QUELLON_OPENGL_FUNCTIONS
	extern const sOpenGlFunctionEntry openGlFunctions[OpenGlFunctionCount];
}

#pragma once

// The OpenGL functions beyond 1.1, fetched by name at run time (Graphics::LoadOpenGlFunctions).
// Null until then, never reset afterwards; the renderer calls them through these pointers.
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/OpenGlHeaders.h"

namespace quellon::Graphics
{
	extern PFNGLACTIVETEXTUREPROC glActiveTexture;
	extern PFNGLATTACHSHADERPROC glAttachShader;
	extern PFNGLBINDBUFFERPROC glBindBuffer;
	extern PFNGLBINDBUFFERBASEPROC glBindBufferBase;
	extern PFNGLBINDSAMPLERPROC glBindSampler;
	extern PFNGLBINDVERTEXARRAYPROC glBindVertexArray;
	extern PFNGLBLENDEQUATIONPROC glBlendEquation;
	extern PFNGLBUFFERDATAPROC glBufferData;
	extern PFNGLBUFFERSUBDATAPROC glBufferSubData;
	extern PFNGLCOMPILESHADERPROC glCompileShader;
	extern PFNGLCOMPRESSEDTEXIMAGE2DPROC glCompressedTexImage2D;
	extern PFNGLCREATEPROGRAMPROC glCreateProgram;
	extern PFNGLCREATESHADERPROC glCreateShader;
	extern PFNGLDELETEBUFFERSPROC glDeleteBuffers;
	extern PFNGLDELETEPROGRAMPROC glDeleteProgram;
	extern PFNGLDELETEVERTEXARRAYSPROC glDeleteVertexArrays;
	extern PFNGLDELETESAMPLERSPROC glDeleteSamplers;
	extern PFNGLDELETESHADERPROC glDeleteShader;
	extern PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray;
	extern PFNGLGENBUFFERSPROC glGenBuffers;
	extern PFNGLGENSAMPLERSPROC glGenSamplers;
	extern PFNGLGENVERTEXARRAYSPROC glGenVertexArrays;
	extern PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog;
	extern PFNGLGETPROGRAMIVPROC glGetProgramiv;
	extern PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog;
	extern PFNGLGETSHADERIVPROC glGetShaderiv;
	extern PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation;
	extern PFNGLINVALIDATEBUFFERDATAPROC glInvalidateBufferData;
	extern PFNGLLINKPROGRAMPROC glLinkProgram;
	extern PFNGLSAMPLERPARAMETERIPROC glSamplerParameteri;
	extern PFNGLSHADERSOURCEPROC glShaderSource;
	extern PFNGLUNIFORM1FVPROC glUniform1fv;
	extern PFNGLUNIFORM1IPROC glUniform1i;
	extern PFNGLUNIFORM2FVPROC glUniform2fv;
	extern PFNGLUNIFORM3FVPROC glUniform3fv;
	extern PFNGLUNIFORM4FVPROC glUniform4fv;
	extern PFNGLUNIFORMBLOCKBINDINGPROC glUniformBlockBinding;
	extern PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv;
	extern PFNGLUSEPROGRAMPROC glUseProgram;
	extern PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer;
	// The platform's two context functions (choose a pixel format by attributes, create a context
	// of a requested version); only the platform layer knows their signatures
	extern Platform::tGlFunction glXChooseFBConfig;
	extern Platform::tGlFunction glXCreateContextAttribsARB;

	inline constexpr unsigned OpenGlFunctionCount = 42;
	struct sOpenGlFunctionEntry
	{
		const char* name;
		void (*store)(Platform::tGlFunction i_address);
	};
	// In the order in which they are fetched
	extern const sOpenGlFunctionEntry openGlFunctions[OpenGlFunctionCount];
}

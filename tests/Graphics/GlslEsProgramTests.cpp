// The shipped shaders rewritten as GLSL ES 3.00, compiled and linked by the real driver (Mesa takes
// ES 3.00 shaders in a core context): the blocks reach the binding points the desktop source gives
// them only through BindUniformBlocks

#include "RendererFixture.h"

#include "Engine/Graphics/GlslEs.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/UniformBlockBindings.h"
#include "Engine/Platform/GlContext.h"

#include <filesystem>
#include <string>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using tGlslEsProgramTest = cRendererTest;

	GLuint CompileRewritten(const char* const i_relativePath, const bool i_isVertexShader, Graphics::sGlslEsSource& o_source)
	{
		const auto path = std::filesystem::path(QUELLON_SOURCE_DIR) / i_relativePath;
		std::string error;
		EXPECT_TRUE(Graphics::RewriteAsGlslEs(TestSupport::ReadWholeText(path), i_isVertexShader, o_source, error)) << error;
		const GLuint shader = Graphics::glCreateShader(i_isVertexShader ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
		const GLchar* text = o_source.text.c_str();
		Graphics::glShaderSource(shader, 1, &text, nullptr);
		Graphics::glCompileShader(shader);
		GLint didCompile = GL_FALSE;
		Graphics::glGetShaderiv(shader, GL_COMPILE_STATUS, &didCompile);
		char info[1024] = {};
		Graphics::glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
		EXPECT_EQ(didCompile, GL_TRUE) << i_relativePath << ": " << info;
		return shader;
	}

	GLint GetBlockBinding(const GLuint i_program, const char* const i_name)
	{
		const GLuint index = Graphics::glGetUniformBlockIndex(i_program, i_name);
		EXPECT_NE(index, GL_INVALID_INDEX) << i_name;
		const auto getBlock = reinterpret_cast<PFNGLGETACTIVEUNIFORMBLOCKIVPROC>(Platform::GetGlProcAddress("glGetActiveUniformBlockiv"));
		EXPECT_NE(getBlock, nullptr);
		GLint binding = -1;
		if (getBlock)
		{
			getBlock(i_program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
		}
		return binding;
	}

	TEST_F(tGlslEsProgramTest, TheRewrittenBlocksGetTheirBindingsAfterLinking)
	{
		Graphics::sGlslEsSource vertexSource, fragmentSource;
		const GLuint vertex = CompileRewritten("data/Shaders/Vertex/standard.shader", true, vertexSource);
		const GLuint fragment = CompileRewritten("data/Shaders/Fragment/animatedColor.shader", false, fragmentSource);
		const GLuint program = Graphics::glCreateProgram();
		Graphics::glAttachShader(program, vertex);
		Graphics::glAttachShader(program, fragment);
		Graphics::glLinkProgram(program);
		GLint didLink = GL_FALSE;
		Graphics::glGetProgramiv(program, GL_LINK_STATUS, &didLink);
		ASSERT_EQ(didLink, GL_TRUE);
		// With no binding in the source, both blocks start at 0: the draw-call constants would read the frame's
		EXPECT_EQ(GetBlockBinding(program, "DrawConstants"), 0);

		ASSERT_EQ(Graphics::BindUniformBlocks(program, vertexSource.blockBindings), ResultCodes::Success) << ReadLog();
		ASSERT_EQ(Graphics::BindUniformBlocks(program, fragmentSource.blockBindings), ResultCodes::Success) << ReadLog();
		EXPECT_EQ(GetBlockBinding(program, "FrameConstants"), 0);
		EXPECT_EQ(GetBlockBinding(program, "DrawConstants"), 2);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

		// A block that the linked program doesn't have is passed over
		EXPECT_EQ(Graphics::BindUniformBlocks(program, { { "NoSuchBlock", 5 } }), ResultCodes::Success) << ReadLog();
		Graphics::glDeleteProgram(program);
		Graphics::glDeleteShader(vertex);
		Graphics::glDeleteShader(fragment);
	}
}

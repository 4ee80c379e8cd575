// The desktop shaders rewritten as GLSL ES 3.00 for WebGL 2: the rewrite's rules on small sources,
// and every shipped shader's rewrite checked by glslangValidator as an ES 300 shader, alone and
// linked with the vertex shader

#include "Engine/Graphics/GlslEs.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using Graphics::sUniformBlockBinding;

	// It ends without a newline, so each expected text supplies the one that closed the source's
	// version line. The precision lines matter because GLSL ES 3.00 gives fragment shaders no
	// default float precision and a lower default for int than vertex shaders have.
	const std::string EsPrologue = "#version 300 es\nprecision highp float;\nprecision highp int;";

	TEST(GlslEsRewrite, VersionBindingsAndLocations)
	{
		struct sCase
		{
			const char* name;
			std::string source;
			// Chooses which locations survive, since GLSL ES 3.00 allows them only on vertex
			// inputs and fragment outputs: location = 3 goes from a vertex out and from a fragment
			// in alike.
			bool isVertexShader;
			std::string expectedText;
			// Compared as a vector, so the order of the blocks in the source counts as well as
			// their names and numbers.
			std::vector<sUniformBlockBinding> expectedBindings;
		};
		// The texts are compared byte for byte, line ends included. In the fourth case the version
		// line's \r\n becomes a plain \n after the prologue while later lines keep their \r\n; in
		// the second, the blank line before the version is dropped.
		const sCase cases[] = {
			{ "a block's binding moves out, std140 stays", "#version 420 core\nlayout(std140, binding = 2) uniform DrawConstants\n{\n\tmat4 m;\n};\n", true,
				EsPrologue + "\nlayout(std140) uniform DrawConstants\n{\n\tmat4 m;\n};\n", { { "DrawConstants", 2 } } },
			{ "a layout of a binding alone goes", "\n#version 330\nlayout(binding=7) uniform B { float f; };\n", false,
				EsPrologue + "\nuniform B { float f; };\n", { { "B", 7 } } },
			{ "attributes keep their locations, the vertex outputs lose theirs", "#version 420 core\nlayout(location = 0) in vec3 p;\nlayout(location = 3) out vec4 c;\n", true,
				EsPrologue + "\nlayout(location = 0) in vec3 p;\nout vec4 c;\n", {} },
			{ "fragment outputs keep their locations, the inputs lose theirs", "#version 420 core\r\nlayout(location = 3) in vec4 c;\r\nlayout(location = 0) out vec4 o;\r\n", false,
				EsPrologue + "\nin vec4 c;\r\nlayout(location = 0) out vec4 o;\r\n", {} },
			{ "two blocks in their order", "#version 420 core\nlayout(std140, binding = 0) uniform A {float a;};\nlayout(std140, binding = 2) uniform C {float c;};\n", false,
				EsPrologue + "\nlayout(std140) uniform A {float a;};\nlayout(std140) uniform C {float c;};\n", { { "A", 0 }, { "C", 2 } } },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			Graphics::sGlslEsSource rewritten;
			std::string error;
			// A failed rewrite ends the whole test here, so the cases after it don't run.
			ASSERT_TRUE(Graphics::RewriteAsGlslEs(testCase.source, testCase.isVertexShader, rewritten, error)) << error;
			EXPECT_EQ(rewritten.text, testCase.expectedText);
			EXPECT_EQ(rewritten.blockBindings, testCase.expectedBindings);
		}
	}

	TEST(GlslEsRewrite, WhatItCantKeepIsRefusedWithItsReason)
	{
		struct sCase
		{
			std::string source;
			std::string expectedError;
		};
		// The first three share one message: no version, an ES version and the compatibility
		// profile. In the last two the parentheses hold the binding's value as read, X or nothing.
		const sCase cases[] = {
			{ "void main() {}\n", "its first line isn't the version of a desktop core shader (\"#version 420 core\")" },
			{ "#version 300 es\nvoid main() {}\n", "its first line isn't the version of a desktop core shader (\"#version 420 core\")" },
			{ "#version 420 compatibility\n", "its first line isn't the version of a desktop core shader (\"#version 420 core\")" },
			{ "#version 420 core\nlayout(binding = 1) uniform sampler2D s;\n", "the uniform sampler2D has a binding and isn't a block (GLSL ES 3.00 has no bindings)" },
			{ "#version 420 core\nlayout(binding = X) uniform B { float f; };\n", "the binding of the uniform block B isn't a number (X)" },
			{ "#version 420 core\nlayout(binding) uniform B { float f; };\n", "the binding of the uniform block B isn't a number ()" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.source);
			Graphics::sGlslEsSource rewritten;
			std::string error;
			EXPECT_FALSE(Graphics::RewriteAsGlslEs(testCase.source, false, rewritten, error));
			EXPECT_EQ(error, testCase.expectedError);
		}
	}

	TEST(GlslEsRewrite, EveryShippedShaderIsValidGlslEs300AndLinksWithTheVertexShader)
	{
		const cTestDirectory directory;
		const std::filesystem::path shaders = std::filesystem::path(QUELLON_SOURCE_DIR) / "data" / "Shaders";
		// The output's extension matters: glslangValidator takes the stage from .vert or .frag,
		// which the shipped .shader names don't tell it. The lambda returns a value, so it can use
		// only EXPECT, and after a failed rewrite the test goes on.
		const auto rewrite = [](const std::filesystem::path& i_path, const bool i_isVertexShader, const std::string& i_output) {
			Graphics::sGlslEsSource rewritten;
			std::string error;
			EXPECT_TRUE(Graphics::RewriteAsGlslEs(TestSupport::ReadWholeText(i_path), i_isVertexShader, rewritten, error)) << i_path << ": " << error;
			EXPECT_TRUE(TestSupport::WriteTextFile(i_output, rewritten.text));
			return rewritten;
		};
		const auto validate = [](const std::string& i_arguments) {
			// Each run overwrites validator.txt, so it holds the messages of the latest run, the
			// one whose failure is being reported.
			const std::string command = "glslangValidator " + i_arguments + " > validator.txt 2>&1";
			// A validator that isn't installed also gives a non-zero status, so the test fails
			// then instead of passing unchecked.
			return std::system(command.c_str()) == 0;
		};

		const auto vertex = rewrite(shaders / "Vertex" / "standard.shader", true, "standard.vert");
		// The extra parentheses keep the preprocessor from splitting the braced list at its
		// commas.
		EXPECT_EQ(vertex.blockBindings, (std::vector<sUniformBlockBinding>{ { "FrameConstants", 0 }, { "DrawConstants", 2 } }));
		// Fatal, because every link in the loop below needs this vertex shader.
		ASSERT_TRUE(validate("standard.vert")) << TestSupport::ReadWholeText("validator.txt");
		int fragmentShaders = 0;
		for (const auto& entry : std::filesystem::directory_iterator(shaders / "Fragment"))
		{
			SCOPED_TRACE(entry.path().string());
			const std::string output = entry.path().stem().string() + ".frag";
			rewrite(entry.path(), false, output);
			EXPECT_NE(TestSupport::ReadWholeText(output).find("#version 300 es\n"), std::string::npos);
			EXPECT_TRUE(validate(output)) << TestSupport::ReadWholeText("validator.txt");
			// Linking checks that the blocks both stages declare agree, precision included
			EXPECT_TRUE(validate("-l standard.vert " + output)) << TestSupport::ReadWholeText("validator.txt");
			++fragmentShaders;
		}
		// Without a minimum count, an empty Fragment folder would pass with nothing checked.
		EXPECT_GE(fragmentShaders, 2);
	}
}

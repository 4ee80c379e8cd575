// Shaders compiled at run time and the registry of live shaders

#include "RendererFixture.h"

#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/ShaderRegistry.h"
#include "Engine/Graphics/cShader.h"

#include <chrono>
#include <cstdlib>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using tShaderTest = cRendererTest;
	using Graphics::cShader;

	// Loads shaders through cShader::Load on a real OpenGL context and checks what comes back
	// against the registry, the log and OpenGL's own state. The fixture has the renderer running
	// before each test, and the first test expects the registry to hold just the shaders it
	// loaded, in load order. Shaders that load successfully are released inside the test, ahead of
	// the renderer's clean-up in TearDown.
	constexpr const char* VertexPath = "data/Shaders/Vertex/standard.shader";

	TEST_F(tShaderTest, LoadingAPathTwiceGivesTwoShadersAndReleasesKeepTheOthersInOrder)
	{
		cShader* first = nullptr;
		cShader* second = nullptr;
		cShader* third = nullptr;
		ASSERT_EQ(cShader::Load(VertexPath, first, cShader::eType::Vertex), ResultCodes::Success);
		ASSERT_EQ(cShader::Load(VertexPath, second, cShader::eType::Vertex), ResultCodes::Success);
		ASSERT_EQ(cShader::Load("data/Shaders/Fragment/color.shader", third, cShader::eType::Fragment), ResultCodes::Success);
		EXPECT_NE(first, second);
		EXPECT_NE(first->GetShaderId(), 0u);
		EXPECT_NE(first->GetShaderId(), second->GetShaderId());
		EXPECT_EQ(Graphics::GetRegisteredShaders(), (std::vector<const cShader*>{ first, second, third }));

		// Read before the release, since the pointer can't be relied on afterwards; OpenGL needs
		// only the number.
		const GLuint secondId = second->GetShaderId();
		EXPECT_EQ(second->Release(), 0u);
		EXPECT_EQ(Graphics::GetRegisteredShaders(), (std::vector<const cShader*>{ first, third }));
		GLint deleteStatus = 0;
		// An id that OpenGL no longer knows raises GL_INVALID_VALUE. A shader merely flagged for
		// deletion would still answer here, without an error.
		Graphics::glGetShaderiv(secondId, GL_DELETE_STATUS, &deleteStatus);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE)) << "the shader object should be gone";

		EXPECT_EQ(first->Release(), 0u);
		EXPECT_EQ(third->Release(), 0u);
		EXPECT_TRUE(Graphics::GetRegisteredShaders().empty());
	}

	TEST_F(tShaderTest, FailedLoadsLogTheirReasonAndLeaveTheRegistryAsItWas)
	{
		// Keeps the registry from being empty, so a failed load that dropped an entry would show
		// as well as one that added one.
		cShader* kept = nullptr;
		ASSERT_EQ(cShader::Load(VertexPath, kept, cShader::eType::Vertex), ResultCodes::Success);
		const auto before = Graphics::GetRegisteredShaders();

		struct sCase
		{
			const char* path;
			// A raw number rather than eType, cast at the call, so that the table can hold the
			// invalid types 0 and 3.
			std::uint8_t type;
			cResultCode expectedResult;
			std::string expectedStart;
		};
		const sCase cases[] = {
			{ "data/Shaders/Fragment/syntaxError.shader", 2, ResultCodes::Failure,
				"OpenGL failed to compile the shader data/Shaders/Fragment/syntaxError.shader: " },
			{ "data/Shaders/Fragment/missing.shader", 2, ResultCodes::FileMissing,
				"Failed to load shader from file data/Shaders/Fragment/missing.shader: " },
			{ VertexPath, 0, ResultCodes::Failure, "An attempt was made to load a shader with an invalid type (0)" },
			{ VertexPath, 3, ResultCodes::Failure, "An attempt was made to load a shader with an invalid type (3)" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.expectedStart);
			// Starts non-null, so the null check below proves that the failed load reset the
			// pointer.
			cShader* shader = kept;
			EXPECT_EQ(cShader::Load(testCase.path, shader, static_cast<cShader::eType>(testCase.type)), testCase.expectedResult);
			EXPECT_EQ(shader, nullptr);
			EXPECT_EQ(Graphics::GetRegisteredShaders(), before);
			// The log still holds the earlier cases' messages; each expected text has its own path
			// or type number, so an old message can't satisfy a later case.
			const std::string log = ReadLog();
			const auto start = log.find(testCase.expectedStart);
			ASSERT_NE(start, std::string::npos) << log;
			if (testCase.type == 2)
			{
				// The system's or the driver's reason follows on the same line
				const auto reasonStart = start + testCase.expectedStart.size();
				ASSERT_LT(reasonStart, log.size());
				EXPECT_NE(log[reasonStart], '\n') << log;
			}
		}
		EXPECT_EQ(kept->Release(), 0u);
	}

	TEST_F(tShaderTest, WarningsOfASuccessfulCompileReachNoLog)
	{
		// The driver keeps compiled shaders in a cache and skips the compile (and its warnings) for a
		// source that it has seen before, so this source is new in every run
		const std::string path = "data/Shaders/Fragment/warning.shader";
		const std::string source = ReadWholeText(path) + "// " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "\n";
		WriteTextFile(path, source);

		// First make sure that the source really warns on this driver
		const GLuint probe = Graphics::glCreateShader(GL_FRAGMENT_SHADER);
		const GLchar* text = source.c_str();
		Graphics::glShaderSource(probe, 1, &text, nullptr);
		Graphics::glCompileShader(probe);
		GLint infoLength = 0, compiled = 0;
		Graphics::glGetShaderiv(probe, GL_INFO_LOG_LENGTH, &infoLength);
		Graphics::glGetShaderiv(probe, GL_COMPILE_STATUS, &compiled);
		// Deleted ahead of the assertions, which would leave the test early and leak the probe.
		Graphics::glDeleteShader(probe);
		ASSERT_EQ(compiled, GL_TRUE);
		// The length counts the terminating null, so 1 would be an empty log.
		ASSERT_GT(infoLength, 1) << "the driver gave no warning for the fixture";

		// Taken right before the load: the comparison allows no new text at all, not just no
		// warning.
		const std::string logBefore = ReadLog();
		cShader* shader = nullptr;
		ASSERT_EQ(cShader::Load(path.c_str(), shader, cShader::eType::Fragment), ResultCodes::Success);
		EXPECT_EQ(ReadLog(), logBefore);
		EXPECT_EQ(shader->Release(), 0u);
	}
}

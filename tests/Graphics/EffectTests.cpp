// Effects: the link step, the failures that leave nothing behind, and the render states

#include "RendererFixture.h"

#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/ShaderRegistry.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cShader.h"

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using tEffectTest = cRendererTest;
	using Graphics::cEffect;

	TEST_F(tEffectTest, AnEffectLinksItsOwnShadersAndItsLastReleaseDeletesThem)
	{
		// Shaders that are already registered at this point belong to others, so every later
		// expectation is built on top of this list.
		const auto before = Graphics::GetRegisteredShaders();
		// Puts the earlier shaders in front of the added ones. The comparison depends on order:
		// shaders are expected in the order of loading, and for each effect the vertex shader
		// comes before the fragment shader.
		const auto withBefore = [&before](std::vector<const Graphics::cShader*> i_added) {
			i_added.insert(i_added.begin(), before.begin(), before.end());
			return i_added;
		};
		cEffect* first = nullptr;
		cEffect* second = nullptr;
		ASSERT_EQ(cEffect::Load("data/Shaders/Fragment/color.shader", first), ResultCodes::Success);
		ASSERT_EQ(cEffect::Load("data/Shaders/Fragment/warning.shader", second), ResultCodes::Success);
		EXPECT_EQ(first->GetRenderStates(), cEffect::DepthTest | cEffect::DepthWrite);
		EXPECT_NE(first->GetProgram(), 0u);
		// Each compiled its own copy of the vertex shader
		EXPECT_NE(first->GetVertexShader(), second->GetVertexShader());
		EXPECT_EQ(Graphics::GetRegisteredShaders(),
			withBefore({ first->GetVertexShader(), first->GetFragmentShader(), second->GetVertexShader(), second->GetFragmentShader() }));

		// Read before the releases, because the effect can't be asked for it once its last
		// reference is gone.
		const GLuint program = first->GetProgram();
		first->AddReference();
		// Release returns the references that remain. Loading gave one and AddReference made it
		// two, so the results are 1 and then 0.
		EXPECT_EQ(first->Release(), 1u);
		EXPECT_EQ(first->Release(), 0u);
		GLint linked = 0;
		// The query is made only for its error: OpenGL raises GL_INVALID_VALUE for a name that it
		// no longer knows. The link status itself isn't looked at.
		Graphics::glGetProgramiv(program, GL_LINK_STATUS, &linked);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE)) << "the program should be gone";
		EXPECT_EQ(Graphics::GetRegisteredShaders(), withBefore({ second->GetVertexShader(), second->GetFragmentShader() }));
		EXPECT_EQ(second->Release(), 0u);
		EXPECT_EQ(Graphics::GetRegisteredShaders(), before);
	}

	TEST_F(tEffectTest, FailedLoadsReleaseWhatTheyHadLoaded)
	{
		struct sCase
		{
			// Only the fragment shader varies. The vertex shader is the standard one, as the
			// expected link message shows.
			const char* fragmentPath;
			cResultCode expectedResult;
			// Holds just the fixed part of the line, up to the colon and space, since the text
			// after it depends on the system or driver.
			std::string expectedLineStart;
		};
		const sCase cases[] = {
			{ "data/Shaders/Fragment/missing.shader", ResultCodes::FileMissing, "Failed to load shader from file data/Shaders/Fragment/missing.shader: " },
			// The effect's two files, then the driver's info
			{ "data/Shaders/Fragment/unlinkable.shader", ResultCodes::Failure,
				"The program failed to link: data/Shaders/Vertex/standard.shader and data/Shaders/Fragment/unlinkable.shader: " },
		};
		const auto before = Graphics::GetRegisteredShaders();
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.fragmentPath);
			cEffect* effect = nullptr;
			EXPECT_EQ(cEffect::Load(testCase.fragmentPath, effect), testCase.expectedResult);
			EXPECT_EQ(effect, nullptr);
			// In the link case both shaders had already compiled, so an unchanged list shows that
			// the failure path released them.
			EXPECT_EQ(Graphics::GetRegisteredShaders(), before);
			const std::string log = ReadLog();
			const auto start = log.find(testCase.expectedLineStart);
			// Has to stop the test when nothing is found, because the position is used for
			// arithmetic below.
			ASSERT_NE(start, std::string::npos) << log;
			// The system's reason, or the driver's link info, follows on the same line
			const auto reasonStart = start + testCase.expectedLineStart.size();
			// Without this check a log that ends right after the prefix would pass, since indexing
			// at the string's size gives a null character, which isn't a newline either.
			ASSERT_LT(reasonStart, log.size());
			EXPECT_NE(log[reasonStart], '\n') << log;
		}
	}

	TEST_F(tEffectTest, BindSetsTheProgramAndEveryRenderState)
	{
		cEffect* effect = nullptr;
		ASSERT_EQ(cEffect::Load("data/Shaders/Fragment/color.shader", effect), ResultCodes::Success);
		// The opposite of every state the effect wants
		glEnable(GL_BLEND);
		glDisable(GL_DEPTH_TEST);
		// GL_LESS, like counterclockwise front faces, is OpenGL's default, so without a different
		// value set first the checks would pass even if Bind did nothing.
		glDepthFunc(GL_ALWAYS);
		glDepthMask(GL_FALSE);
		glDisable(GL_CULL_FACE);
		glFrontFace(GL_CW);

		effect->Bind();
		GLint program = 0, depthFunction = 0, frontFace = 0, cullFace = 0;
		GLboolean depthMask = GL_FALSE;
		glGetIntegerv(GL_CURRENT_PROGRAM, &program);
		glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
		glGetIntegerv(GL_FRONT_FACE, &frontFace);
		glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
		glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
		EXPECT_EQ(static_cast<GLuint>(program), effect->GetProgram());
		EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
		EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
		EXPECT_EQ(depthFunction, GL_LESS);
		EXPECT_EQ(depthMask, GL_TRUE);
		EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
		EXPECT_EQ(frontFace, GL_CCW);
		EXPECT_EQ(cullFace, GL_BACK);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		EXPECT_EQ(effect->Release(), 0u);
	}

	TEST(ShaderRegistry, AProgramThatLeaksAnEffectEndsAbnormallyAfterTheFinalCheck)
	{
		// The leak happens in a child process, since the abnormal end would otherwise take the
		// whole test program with it.
		cGraphicsTestDirectory directory;
		const int status = RunInTheDirectory(std::string("\"") + QUELLON_GRAPHICS_CHILD + "\" leak-effect");
		EXPECT_TRUE(EndedBySignal(status)) << status;
		const auto lines = ReadLogLines();
		// Taking the last element of an empty vector is undefined, so an empty log has to end the
		// test first.
		ASSERT_FALSE(lines.empty());
		// Looks at the last line only, which also shows that nothing more was logged between the
		// message and the crash.
		EXPECT_NE(lines.back().find("Not every shader was released. The program will now crash!"), std::string::npos) << ReadLog();
	}
}

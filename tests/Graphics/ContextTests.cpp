// The function loading, the real context and the constant buffers

#include "RendererFixture.h"

#include "Engine/Graphics/ConstantBuffers.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/sRenderingContext.h"
#include "Engine/Platform/Window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <set>
#include <string>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using tRendererTest = cRendererTest;

	TEST_F(tRendererTest, EveryFunctionOfTheTableIsFoundInTableOrder)
	{
		// Pairs a function's name with the address that was loaded for it, so that the macro table
		// can be compared with the runtime table entry by entry.
		struct sListed
		{
			const char* name;
			const void* address;
		};
// The function list calls this macro once per entry. Here it turns each entry into one initializer
// row and drops the type. The row reads the function pointer variable itself, so a null address
// below means that this variable was never filled.
#define QUELLON_LISTED_FUNCTION(i_type, i_variable, i_name) { i_name, reinterpret_cast<const void*>(Graphics::i_variable) },
		const sListed listed[] = { QUELLON_OPENGL_FUNCTIONS(QUELLON_LISTED_FUNCTION) };
#undef QUELLON_LISTED_FUNCTION
		// Both sizes have to match before the loop may run, because it indexes both arrays up to
		// the shared count and would read past the end of a shorter one.
		ASSERT_EQ(std::size(listed), Graphics::OpenGlFunctionCount);
		ASSERT_EQ(std::size(Graphics::openGlFunctions), Graphics::OpenGlFunctionCount);
		std::set<std::string> distinctNames;
		for (unsigned i = 0; i < Graphics::OpenGlFunctionCount; ++i)
		{
			// Compares text, not pointers. The reported entry number counts from one, so index 41
			// is reported as entry 42.
			EXPECT_STREQ(listed[i].name, Graphics::openGlFunctions[i].name) << "entry " << i + 1;
			EXPECT_NE(listed[i].address, nullptr) << listed[i].name;
			// The insertion reports false when the name is already in the set, which catches an
			// entry that was pasted twice.
			EXPECT_TRUE(distinctNames.insert(listed[i].name).second) << listed[i].name << " is listed twice";
		}
		// A fixed number, so adding or removing a function must be matched here. With 43 entries
		// the last two have the indices 41 and 42, which the checks below use.
		EXPECT_EQ(Graphics::OpenGlFunctionCount, 43u);
		// The platform's context functions come last, under the names that this platform gives them
		EXPECT_STREQ(Graphics::openGlFunctions[41].name, "glXChooseFBConfig");
		EXPECT_STREQ(Graphics::openGlFunctions[42].name, "glXCreateContextAttribsARB");
	}

	TEST_F(tRendererTest, TheContextIsCurrentAndAtLeast42Core)
	{
		EXPECT_NE(Platform::GetCurrentContext(), nullptr);
		EXPECT_EQ(Platform::GetCurrentContext(), Graphics::renderingContext.glContext);
		GLint major = 0, minor = 0, profile = 0;
		glGetIntegerv(GL_MAJOR_VERSION, &major);
		glGetIntegerv(GL_MINOR_VERSION, &minor);
		glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
		// Folds the version into one number: 4.2 gives 42 and 4.6 gives 46, while 3.3 gives 33 and
		// fails.
		EXPECT_GE(major * 10 + minor, 42) << major << "." << minor;
		// The profile is a bit mask, so each bit is tested by itself: core has to be set and
		// compatibility has to be clear.
		EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
		EXPECT_EQ(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
	}

	TEST_F(tRendererTest, TheHiddenWindowIsGoneAfterLoading)
	{
		// Its class would still be registered, and registering it again would fail
		Platform::sWindowClass windowClass;
		windowClass.className = "QUELLON Hidden OpenGL Context Window Class";
		windowClass.procedure = Platform::DefaultWindowProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		// Registration serves as the probe: it gives a nonzero atom only if the class name is free
		// again.
		const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
		EXPECT_NE(atom, 0);
		// Gives the name back, so that this test doesn't leave behind the very registration it
		// checks for.
		EXPECT_TRUE(Platform::UnregisterWindowClass(atom, windowClass.instance));
	}

	TEST_F(tRendererTest, TheConstantBuffersAreBoundAtTheirTypesWithTheirSizes)
	{
		const auto getIntegerIndexed = reinterpret_cast<PFNGLGETINTEGERI_VPROC>(Platform::GetGlProcAddress("glGetIntegeri_v"));
		const auto getBufferParameter = reinterpret_cast<PFNGLGETBUFFERPARAMETERIVPROC>(Platform::GetGlProcAddress("glGetBufferParameteriv"));
		// Both pointers are called below, so a failed lookup has to end the test here instead of
		// crashing it.
		ASSERT_TRUE(getIntegerIndexed && getBufferParameter);
		struct sCase
		{
			GLuint bindingPoint;
			// A reference, so the ID is read from the renderer's own buffer object and not from a
			// copy.
			const Graphics::cConstantBuffer& buffer;
			GLint expectedSize;
		};
		const sCase cases[] = { { 0, Graphics::frameConstantBuffer, 144 }, { 2, Graphics::drawConstantBuffer, 64 } };
		for (const auto& testCase : cases)
		{
			GLint bound = 0;
			getIntegerIndexed(GL_UNIFORM_BUFFER_BINDING, testCase.bindingPoint, &bound);
			EXPECT_NE(bound, 0);
			EXPECT_EQ(static_cast<GLuint>(bound), testCase.buffer.GetBufferId());
			// The size query works on the buffer bound to the general target, not on an indexed
			// binding point. Binding it there leaves the indexed bindings as they were.
			Graphics::glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(bound));
			GLint size = 0;
			getBufferParameter(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
			EXPECT_EQ(size, testCase.expectedSize) << "binding " << testCase.bindingPoint;
		}
		// Starts at -1 so that a query that writes nothing can't pass for the expected 0, which
		// means that no buffer is bound. Point 1 lies between the two used points, 0 and 2.
		GLint boundAtOne = -1;
		getIntegerIndexed(GL_UNIFORM_BUFFER_BINDING, 1, &boundAtOne);
		EXPECT_EQ(boundAtOne, 0);
	}

	TEST_F(tRendererTest, ConstantBuffersOfInvalidTypesAreRefusedWithoutABuffer)
	{
		struct sCase
		{
			std::uint8_t type;
			const char* expectedLine;
		};
		const sCase cases[] = {
			{ 1, "The size couldn't be calculated for a constant buffer of type 1" },
			{ 5, "A constant buffer is being initialized with the invalid type 5" },
		};
		for (const auto& testCase : cases)
		{
			// The cast lets the table hold plain numbers, including ones that initialization has
			// to refuse.
			Graphics::cConstantBuffer buffer(static_cast<Graphics::cConstantBuffer::eType>(testCase.type));
			EXPECT_EQ(buffer.Initialize(), ResultCodes::Failure);
			EXPECT_EQ(buffer.GetBufferId(), 0u);
			EXPECT_NE(ReadLog().find(testCase.expectedLine), std::string::npos) << testCase.expectedLine;
		}
	}

	TEST_F(tRendererTest, ConstantBufferCleanUpTwiceSucceedsAndForgetsTheName)
	{
		Graphics::cConstantBuffer buffer(Graphics::cConstantBuffer::eType::DrawCall);
		ASSERT_EQ(buffer.Initialize(), ResultCodes::Success);
		// Kept in a local because the buffer reports 0 after its clean up, and the last check
		// still needs the old name to ask the driver about it.
		const GLuint name = buffer.GetBufferId();
		EXPECT_NE(name, 0u);
		EXPECT_EQ(buffer.GetSize(), 64u);
		EXPECT_EQ(buffer.CleanUp(), ResultCodes::Success);
		EXPECT_EQ(buffer.GetBufferId(), 0u);
		EXPECT_EQ(buffer.CleanUp(), ResultCodes::Success);
		const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(Platform::GetGlProcAddress("glIsBuffer"));
		ASSERT_NE(isBuffer, nullptr);
		EXPECT_EQ(isBuffer(name), GL_FALSE);
	}

	TEST(RenderingContext, CleanUpOfAnEmptyRecordSucceedsAndDoesNothing)
	{
		// A record of its own, so the global context that the renderer tests use isn't touched.
		// All three handles have to be null afterwards.
		Graphics::sRenderingContext context;
		EXPECT_EQ(context.CleanUp(), ResultCodes::Success);
		EXPECT_EQ(context.glContext, nullptr);
		EXPECT_EQ(context.deviceContext, nullptr);
		EXPECT_EQ(context.window, nullptr);
	}

	// In a child process, so that the driver reads the limit before its first context
	TEST(RenderingContext, ADriverBelow42FailsInitializationWithTheRefusedVersion)
	{
		for (const char* const version : { "4.1", "3.3" })
		{
			cGraphicsTestDirectory directory;
			// The assignment before the command sets the variable for that one child only, so this
			// process and later children keep the driver's real version. The quotes keep a path
			// with spaces in one piece.
			const std::string command = std::string("MESA_GL_VERSION_OVERRIDE=") + version + " \"" + QUELLON_GRAPHICS_CHILD + "\" initialize";
			const int status = RunInTheDirectory(command);
			// Tells an orderly failure from a crash: the child has to end by itself and return 1.
			EXPECT_FALSE(EndedBySignal(status)) << version;
			EXPECT_EQ(GetExitCode(status), 1) << version;
			const std::string log = ReadLog();
			EXPECT_NE(log.find("Linux failed to create an OpenGL rendering context: The requested version number is invalid"), std::string::npos)
				<< version << "\n" << log;
		}
	}

	TEST(RenderingContext, TheChildHelperInitializesOnADriverThatCanDo42)
	{
		// The counterpart of the test above: without the limit the same helper succeeds
		cGraphicsTestDirectory directory;
		const std::string command = std::string("\"") + QUELLON_GRAPHICS_CHILD + "\" initialize";
		const int status = RunInTheDirectory(command);
		EXPECT_FALSE(EndedBySignal(status));
		EXPECT_EQ(GetExitCode(status), 0) << ReadLog();
	}
}

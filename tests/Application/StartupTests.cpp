// The time base, every failing step of the start-up through Run, the window that the start-up
// makes, and the clean-up, on the test backend (which has no OpenGL, so the renderer's start fails)
#include "cTestApplication.h"

#include "tests/Foundation/TestDirectory.h"
#include "Engine/Application/Run.h"
#include "Engine/Application/Time.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Window.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>

namespace
{
	using namespace quellon;
	using Platform::Test::eOperation;

	// The full text that the failing runs expect in the message box; it is compared whole, so a
	// change of wording in the program has to be made here too.
	constexpr const char* s_failedStartText = "Initialization failed! (Check the log file for details.) This program will now exit.";

	// Takes the text from System::GetLastErrorText, so the expected log lines follow the
	// platform's own wording for a code instead of repeating it here.
	std::string ErrorText(const std::uint32_t i_code)
	{
		return System::GetLastErrorText(i_code);
	}

	// Works on state shared by the whole process: the test backend, the log and
	// Time::ticksPerSecond. The backend is therefore reset on both sides of a test, and a test
	// that loops over cases resets it again for each one.
	class StartupTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Platform::Test::Reset();
		}
		void TearDown() override
		{
			// GoogleTest runs TearDown before it destroys the fixture, so the log is closed while
			// m_directory still exists.
			Log::CleanUp();
			Platform::Test::Reset();
		}

		// The arguments of an ordinary start; a test that needs another value changes its own
		// copy.
		Application::sStartupArguments MakeArguments() const
		{
			Application::sStartupArguments arguments;
			arguments.instance = Platform::GetProgramInstance();
			arguments.commandLine = "";
			arguments.showCommand = Platform::ShowNormal;
			return arguments;
		}

		Tests::cTestDirectory m_directory;
	};

	// The time base
	//==============

	struct sTimeBaseCase
	{
		const char* name;
		// Runs after the case's Reset and right before the call under test, so the failure it sets
		// up is still in place then.
		std::function<void()> arrange;
		bool succeeds;
		// Compared as the beginning of a log line, so whatever follows it in the line is free to
		// vary.
		std::string line;
		std::uint64_t ticksPerSecond;
	};

	TEST_F(StartupTest, TimeBaseStoresTheFrequencyOrFailsWithItsMessage)
	{
		const sTimeBaseCase cases[] = {
			{ "a counter of 10 MHz", [] { Platform::Test::SetPerformanceFrequency(10000000); }, true, "Initialized time", 10000000 },
			{ "a counter of 0 Hz", [] { Platform::Test::SetPerformanceFrequency(0); }, false,
				"This hardware doesn't support high resolution performance counters!", 0 },
			{ "a failing query", [] { Platform::Test::FailNextCall(eOperation::QueryPerformanceFrequency, EIO); }, false,
				QUELLON_PLATFORM_NAME " failed to query performance frequency: " + ErrorText(EIO), 0 },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			Tests::cTestDirectory directory;
			Platform::Test::Reset();
			// A global that outlives each case: without this, the 10000000 of the first case could
			// still be there when the failing cases expect 0.
			Time::ticksPerSecond = 0;
			testCase.arrange();

			const auto result = Time::Initialize();
			// Time::Initialize runs alone here, with no clean-up of an application to end the log,
			// so the test closes it before it reads the lines.
			Log::CleanUp();

			EXPECT_EQ(result.IsSuccess(), testCase.succeeds);
			EXPECT_EQ(Time::ticksPerSecond, testCase.ticksPerSecond);
			const auto lines = Tests::ReadLogLines();
			EXPECT_TRUE(Tests::HasLineStartingWith(lines, testCase.line));
			// Holds in both directions: a failed case must not also report that the time was
			// initialized. This needs a log without the first case's lines, hence a test directory
			// for each case.
			EXPECT_EQ(Tests::HasLineStartingWith(lines, "Initialized time"), testCase.succeeds);
		}
	}

	// A failed start
	//===============

	struct sFailedStartCase
	{
		const char* name;
		std::function<void()> arrange;
		// The log lines that name the reason, in this order, before "Application initialization failed!"
		std::vector<std::string> reason;
		// Whether the window existed and owned the message box
		bool ownerIsWindow;
	};

	// Goes through the time base, the window class, the window's creation, its sizing and the
	// renderer, failing one step per case, and expects the same end from Run each time.
	TEST_F(StartupTest, EveryFailingStepGivesOneMessageBoxExitCode1AndAFullCleanUp)
	{
		const std::string title = std::string("\"") + Tests::TestWindowTitle + "\"";
		// The reasons also show how far a start came. Where the sizing fails, the window already
		// exists, so "Destroyed main window" must follow the error. A failing store of the user
		// data is reported twice with the same code, first for itself and then as the failed
		// creation.
		const sFailedStartCase cases[] = {
			{ "a counter of 0 Hz", [] { Platform::Test::SetPerformanceFrequency(0); }, { "This hardware doesn't support high resolution performance counters!" }, false },
			{ "a failing time base", [] { Platform::Test::FailNextCall(eOperation::QueryPerformanceFrequency, EIO); },
				{ QUELLON_PLATFORM_NAME " failed to query performance frequency: " + ErrorText(EIO) }, false },
			{ "a failing class registration", [] { Platform::Test::FailNextCall(eOperation::RegisterWindowClass, ENOMEM); },
				{ QUELLON_PLATFORM_NAME " failed to register the main window class: " + ErrorText(ENOMEM) }, false },
			{ "a failing window creation", [] { Platform::Test::FailNextCall(eOperation::CreateWindow, EAGAIN); },
				{ QUELLON_PLATFORM_NAME " failed to create the main window: " + ErrorText(EAGAIN) }, false },
			{ "a failing store of the window's user data", [] { Platform::Test::FailNextCall(eOperation::SetWindowUserData, EPERM); },
				{ QUELLON_PLATFORM_NAME " failed to set the main window's user data: " + ErrorText(EPERM), QUELLON_PLATFORM_NAME " failed to create the main window: " + ErrorText(EPERM) },
				false },
			{ "failing window coordinates", [] { Platform::Test::FailNextCall(eOperation::GetWindowRect, EINVAL); },
				{ "Created main window " + title, QUELLON_PLATFORM_NAME " failed to get the coordinates of the main window: " + ErrorText(EINVAL), "Destroyed main window" },
				false },
			{ "failing client dimensions", [] { Platform::Test::FailNextCall(eOperation::GetClientRect, EINVAL); },
				{ QUELLON_PLATFORM_NAME " failed to get the dimensions of the main window's client area:: " + ErrorText(EINVAL), "Destroyed main window" }, false },
			{ "a failing resize", [] { Platform::Test::FailNextCall(eOperation::MoveWindow, EACCES); },
				{ QUELLON_PLATFORM_NAME " failed to resize the main window", "Destroyed main window" }, false },
			// The test backend has no OpenGL, so the renderer is the step that fails
			{ "a failing renderer", [] {}, { "Set main window resolution to 512 x 512" }, true },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			Tests::cTestDirectory directory;
			Platform::Test::Reset();
			testCase.arrange();
			int exitCode = 0;
			// Declared outside the block below, so that the lines read before the application's
			// destructor can be compared with the log after it.
			std::vector<std::string> lines;
			{
				Tests::cTestApplication application;
				exitCode = Application::Run(application, MakeArguments());

				EXPECT_EQ(application.initializeCount, 0u);
				EXPECT_EQ(application.cleanUpCount, 1u) << "CleanUp runs even though Initialize never did";
				// Just the renderer's case still has its window when the application's CleanUp
				// runs; after a failed sizing step the window is already destroyed by then.
				EXPECT_EQ(application.hadWindowAtCleanUp, testCase.ownerIsWindow);
				EXPECT_EQ(application.GetMainWindow(), nullptr);
				lines = Tests::ReadLogLines();
			}
			EXPECT_EQ(exitCode, 1);
			const auto boxes = Platform::Test::GetMessageBoxes();
			// An ASSERT, because boxes[0] is read next; if it fails, the remaining cases don't run
			// either.
			ASSERT_EQ(boxes.size(), 1u);
			EXPECT_EQ(boxes[0].text, s_failedStartText);
			EXPECT_EQ(boxes[0].caption, "Message to User");
			EXPECT_EQ(boxes[0].owner != nullptr, testCase.ownerIsWindow);
			EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
			EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u);

			// The reason comes first, in order, then the failed start, and the log is closed. The
			// application's destructor found nothing left to clean up, so it wrote nothing.
			std::ptrdiff_t previous = -1;
			for (const auto& reasonLine : testCase.reason)
			{
				// The result is a line's index, negative when nothing matches, so starting from -1
				// makes a missing line fail as well. If the first reason is at 3, the second must
				// be at 4 or later.
				const auto found = Tests::FindLineStartingWith(lines, reasonLine);
				EXPECT_GT(found, previous) << reasonLine;
				previous = found;
			}
			const auto failed = Tests::FindLineStartingWith(lines, "Application initialization failed!");
			EXPECT_GT(failed, previous);
			// With the resolution line at index 5, the failed start must be at 7 or later, which
			// leaves room for at least one line from the renderer.
			if (testCase.ownerIsWindow)
			{
				// The renderer wrote its own reason between the window and the failed start
				EXPECT_GT(failed, previous + 1);
			}
			EXPECT_EQ(Tests::ReadLogLines(), lines);
			ASSERT_FALSE(lines.empty());
			EXPECT_EQ(lines.back(), "Closing log file");
		}
	}

	TEST_F(StartupTest, ALogThatCannotBeOpenedStillGivesTheMessageBoxAndExitCode1)
	{
		// A directory that has the log's name can't be opened as a file for writing, so the log
		// fails without any failure set on the backend.
		std::filesystem::create_directory("quellon.log");
		Tests::cTestApplication application;

		EXPECT_EQ(Application::Run(application, MakeArguments()), 1);

		const auto boxes = Platform::Test::GetMessageBoxes();
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].text, s_failedStartText);
		EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u) << "nothing after the log was started";
		EXPECT_TRUE(std::filesystem::is_directory("quellon.log"));
	}

	TEST_F(StartupTest, TheWindowGetsTheResolutionExactlyAndIsShownBeforeTheRenderer)
	{
		// A frame that is wider on the right than on the left and taller at the top, so that any
		// mix-up of outer and client sizes shows
		Platform::Test::SetWindowFrame(3, 27, 5, 4);
		// Two different values, so that swapped icons show. They are static because the
		// application is given their addresses.
		static constexpr std::uint16_t s_largeIcon = 101, s_smallIcon = 102;
		Tests::cTestApplication application;
		// Width and height differ from each other and from the 512 x 512 of the failing renderer's
		// case, so neither a swap nor an ignored setting can pass.
		application.defaultWidth = 1280;
		application.defaultHeight = 960;
		application.largeIcon = &s_largeIcon;
		application.smallIcon = &s_smallIcon;
		auto arguments = MakeArguments();
		arguments.showCommand = 7;

		EXPECT_EQ(Application::Run(application, arguments), 1) << "the renderer can't start without OpenGL";

		// Run has destroyed the window by the time it returns, so the checks use the state that
		// the application kept at its CleanUp, which means something only if a window existed
		// then.
		ASSERT_TRUE(application.hadWindowAtCleanUp);
		const auto& window = application.windowAtCleanUp;
		EXPECT_EQ(window.clientWidth, 1280);
		EXPECT_EQ(window.clientHeight, 960);
		// The frame adds 3 and 5 to the width and 27 and 4 to the height: 1288 x 991 outside for
		// 1280 x 960 inside.
		EXPECT_EQ(window.outer.right - window.outer.left, 1280 + 3 + 5);
		EXPECT_EQ(window.outer.bottom - window.outer.top, 960 + 27 + 4);
		EXPECT_TRUE(window.isShown);
		EXPECT_EQ(window.showCommand, 7);
		EXPECT_EQ(window.title, Tests::TestWindowTitle);
		EXPECT_EQ(window.className, Tests::TestWindowClassName);
		EXPECT_EQ(window.instance, arguments.instance);
		EXPECT_EQ(window.largeIcon, s_largeIcon);
		EXPECT_EQ(window.smallIcon, s_smallIcon);
		EXPECT_EQ(application.GetResolutionWidth(), 1280);
		EXPECT_EQ(application.GetResolutionHeight(), 960);

		const auto lines = Tests::ReadLogLines();
		const auto registered = Tests::FindLineStartingWith(lines, std::string("Registered main window class \"") + Tests::TestWindowClassName + "\"");
		const auto created = Tests::FindLineStartingWith(lines, std::string("Created main window \"") + Tests::TestWindowTitle + "\"");
		const auto sized = Tests::FindLineStartingWith(lines, "Set main window resolution to 1280 x 960");
		// Once this index is known to be 0 or more, the two comparisons after it also prove that
		// their lines exist.
		EXPECT_GE(registered, 0);
		EXPECT_GT(created, registered);
		EXPECT_GT(sized, created);
	}

	TEST_F(StartupTest, TheCloseBoxDestroysTheWindowAndPostsQuitWithZero)
	{
		Tests::cTestApplication application;
		ASSERT_EQ(application.CreateMainWindow(), ResultCodes::Success);
		const auto window = application.GetMainWindow();
		ASSERT_NE(window, nullptr);

		Platform::Test::ClickCloseBox(window);
		Platform::sMessage message;
		ASSERT_TRUE(Platform::PeekMessage(message));
		EXPECT_EQ(message.message, Platform::Messages::Close);
		// No loop runs in this test, so it takes and dispatches the messages itself. The click has
		// only queued Close; dispatching it is what destroys the window and posts Quit.
		Platform::DispatchMessage(message);

		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(application.GetMainWindow(), nullptr);
		ASSERT_TRUE(Platform::PeekMessage(message));
		EXPECT_EQ(message.message, Platform::Messages::Quit);
		// Carries the exit code: 0 for a window closed by the user.
		EXPECT_EQ(message.wParam, 0u);
		EXPECT_FALSE(Platform::PeekMessage(message));
	}

	// The clean-up
	//=============

	TEST_F(StartupTest, CleanUpAllAfterAFailedStartSucceedsAndLeavesNothingForTheDestructor)
	{
		std::vector<std::string> lines;
		{
			Tests::cTestApplication application;
			EXPECT_TRUE(application.InitializeAll(MakeArguments()).IsFailure());
			// InitializeAll leaves the window in place when the renderer fails, so there is
			// something for CleanUpAll to remove.
			ASSERT_EQ(Platform::Test::GetWindowCount(), 1u);

			EXPECT_EQ(application.CleanUpAll(), ResultCodes::Success);

			EXPECT_EQ(application.cleanUpCount, 1u);
			EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
			EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u);
			lines = Tests::ReadLogLines();
		}
		const auto destroyed = Tests::FindLineStartingWith(lines, "Destroyed main window");
		const auto unregistered = Tests::FindLineStartingWith(lines, "Unregistered main window class");
		EXPECT_GE(destroyed, 0);
		// The window must go first: its class can't be unregistered while it still exists.
		EXPECT_GT(unregistered, destroyed);
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.back(), "Closing log file");
		EXPECT_EQ(Tests::ReadLogLines(), lines) << "the destructor's clean-up of the window had nothing to do";
	}

	TEST_F(StartupTest, CleanUpAllRunsEveryStepAndReturnsTheEarlierOfTwoFailures)
	{
		{
			Tests::cTestApplication application;
			EXPECT_TRUE(application.InitializeAll(MakeArguments()).IsFailure());
			application.cleanUpResult = ResultCodes::InvalidFile;
			// Set after InitializeAll, so it hits the DestroyWindow call in CleanUpAll. It fails
			// one call, which is why the destructor's second attempt can succeed.
			Platform::Test::FailNextCall(eOperation::DestroyWindow, EBUSY);

			// The application's own CleanUp fails before the window's destruction does, so its
			// code is the one returned.
			EXPECT_EQ(application.CleanUpAll(), ResultCodes::InvalidFile);

			// The window survived, so its class could not go either; the log was still closed
			EXPECT_EQ(Platform::Test::GetWindowCount(), 1u);
			EXPECT_EQ(Platform::Test::GetWindowClassCount(), 1u);
			const auto lines = Tests::ReadLogLines();
			EXPECT_TRUE(Tests::HasLineStartingWith(lines, QUELLON_PLATFORM_NAME " failed to destroy the main window: " + ErrorText(EBUSY)));
			EXPECT_TRUE(Tests::HasLineStartingWith(lines, QUELLON_PLATFORM_NAME " failed to unregister the main window class: "));
			ASSERT_FALSE(lines.empty());
			EXPECT_EQ(lines.back(), "Closing log file");
		}
		// The destructor tries again
		Log::CleanUp();
		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u);
		const auto lines = Tests::ReadLogLines();
		// The first attempt logged a failure instead, so this line can come only from the
		// destructor.
		const auto destroyed = Tests::FindLineStartingWith(lines, "Destroyed main window");
		EXPECT_GE(destroyed, 0);
		EXPECT_GT(Tests::FindLineStartingWith(lines, "Unregistered main window class"), destroyed);
	}

	TEST_F(StartupTest, CleanUpAllGivesUpOnALoopThreadAfter5000MillisecondsAndGoesOn)
	{
		Tests::cTestApplication application;
		EXPECT_TRUE(application.InitializeAll(MakeArguments()).IsFailure());
		// The failed start has left no loop thread running, so this one takes its place and stays
		// blocked until the test releases it.
		ASSERT_EQ(application.StartBlockingThread(), ResultCodes::Success);

		const auto start = std::chrono::steady_clock::now();
		const auto result = application.CleanUpAll();
		const auto waited = std::chrono::steady_clock::now() - start;

		EXPECT_EQ(result, ResultCodes::TimedOut);
		// Only a lower bound, so a slow machine can't fail the test.
		EXPECT_GE(waited, std::chrono::milliseconds(5000));
		EXPECT_TRUE(application.IsExitRequested());
		EXPECT_EQ(application.cleanUpCount, 1u);
		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u);
		const auto lines = Tests::ReadLogLines();
		EXPECT_TRUE(Tests::HasLineStartingWith(lines, "The application loop thread didn't exit after waiting 5000 milliseconds"));
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.back(), "Closing log file");

		// The thread outlasted CleanUpAll, so it is released and waited for without a limit before
		// the application it belongs to is destroyed.
		application.ReleaseBlockingThread();
		EXPECT_EQ(application.WaitForLoopThread(Sync::NoTimeOut), ResultCodes::Success);
	}
}

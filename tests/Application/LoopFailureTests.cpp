// A loop thread whose wait for a submit slot fails: what it reports, and how soon the main thread's
// wait for a frame is released with the quit code 1. On the test backend, each case in a process of
// its own (ctest runs every case alone), because only there do the hand-over's events never exist,
// which is what makes the wait fail (the failure can't be brought about in the real program). The
// message box is answered at once here; in the program it waits for the user before the end.
#include "cTestApplication.h"

#include "tests/Foundation/TestDirectory.h"
#include "Engine/Application/ApplicationLoop.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Foundation/Sync/cThread.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace
{
	using namespace quellon;

	class LoopFailure : public testing::Test
	{
	protected:
		// Starts the loop and waits for a frame that never comes, the way the renderer waits: only
		// the close sent by the ended loop can release it (the time-out is only a safety net)
		void StartTheLoopAndWaitForAFrame()
		{
			Platform::Test::Reset();
			ASSERT_EQ(application.CreateMainWindow(), ResultCodes::Success);
			Sync::cEvent frameThatNeverComes;
			ASSERT_EQ(frameThatNeverComes.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled), ResultCodes::Success);
			m_started = std::chrono::steady_clock::now();
			ASSERT_EQ(loopThread.Start(&application, Application::ApplicationLoopThreadEntry), ResultCodes::Success);
			frameThatNeverComes.WaitWhileHandlingSentMessages(20000);
			m_released = std::chrono::steady_clock::now();
		}

		void ExpectQuitWithExitCode1()
		{
			ASSERT_TRUE(Platform::IsQuitPending()) << "the wait ran out instead of being released";
			Platform::sMessage message;
			ASSERT_TRUE(Platform::PeekMessage(message));
			EXPECT_EQ(message.message, Platform::Messages::Quit);
			EXPECT_EQ(static_cast<std::int32_t>(message.wParam), 1);
		}

		long long MillisecondsUntil(const std::chrono::steady_clock::time_point i_time) const
		{
			return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(i_time - m_started).count());
		}

		Tests::cTestDirectory directory;
		Tests::cTestApplication application;
		Sync::cThread loopThread;
		std::chrono::steady_clock::time_point m_started, m_released;
	};

	TEST_F(LoopFailure, AFailedWaitForASubmitSlotIsReportedAndClosesTheMainWindowWithExitCode1)
	{
		ASSERT_NO_FATAL_FAILURE(StartTheLoopAndWaitForAFrame());

		ASSERT_NO_FATAL_FAILURE(ExpectQuitWithExitCode1());
		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(application.GetMainWindow(), nullptr);
		ASSERT_EQ(loopThread.WaitForExit(5000), ResultCodes::Success);

		// The wait comes before anything of the frame is read, so nothing ran and nothing was submitted
		EXPECT_TRUE(application.GetIterations().empty());
		const auto boxes = Platform::Test::GetMessageBoxes();
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].text, "Something unexpected went wrong and rendering can't continue (the application will now exit)");
		Log::CleanUp();
		const auto lines = Tests::ReadLogLines();
		EXPECT_TRUE(Tests::HasLineStartingWith(lines, "Failed to wait for graphics data for a new frame to be submittable"));
	}

	TEST_F(LoopFailure, TheMainThreadsWaitForAFrameIsReleasedWithinOneSecondWithExitCode1)
	{
		ASSERT_NO_FATAL_FAILURE(StartTheLoopAndWaitForAFrame());
		ASSERT_EQ(loopThread.WaitForExit(5000), ResultCodes::Success);
		const auto threadEnded = std::chrono::steady_clock::now();

		std::printf("wait released after %lld ms, loop thread ended after %lld ms\n", MillisecondsUntil(m_released), MillisecondsUntil(threadEnded));
		EXPECT_LE(MillisecondsUntil(m_released), 1000);
		ASSERT_NO_FATAL_FAILURE(ExpectQuitWithExitCode1());
		Log::CleanUp();
	}
}

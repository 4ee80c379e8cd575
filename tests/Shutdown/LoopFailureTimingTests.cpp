// The loop thread's fatal failure, timed: from the start of a loop whose wait for a submit slot
// fails to the release of the main thread's wait for a frame, with the quit code 1. On the test
// backend, in a process of its own, because only there do the hand-over's events never exist (the
// failure can't be brought about in the real program). The message box is answered at once here;
// in the program it waits for the user before the end.
#include "tests/Application/cTestApplication.h"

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

	TEST(LoopFailureTiming, TheMainThreadsWaitForAFrameIsReleasedWithinOneSecondWithExitCode1)
	{
		Tests::cTestDirectory directory;
		Platform::Test::Reset();
		Tests::cTestApplication application;
		ASSERT_EQ(application.CreateMainWindow(), ResultCodes::Success);
		Sync::cEvent frameThatNeverComes;
		ASSERT_EQ(frameThatNeverComes.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled), ResultCodes::Success);

		const auto started = std::chrono::steady_clock::now();
		Sync::cThread loopThread;
		ASSERT_EQ(loopThread.Start(&application, Application::ApplicationLoopThreadEntry), ResultCodes::Success);
		// Only the close sent by the failed loop can release this wait; its time-out is a safety net
		frameThatNeverComes.WaitWhileHandlingSentMessages(20000);
		const auto released = std::chrono::steady_clock::now();
		ASSERT_EQ(loopThread.WaitForExit(5000), ResultCodes::Success);
		const auto threadEnded = std::chrono::steady_clock::now();

		const auto Milliseconds = [](const auto i_duration) { return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(i_duration).count()); };
		std::printf("wait released after %lld ms, loop thread ended after %lld ms\n", Milliseconds(released - started), Milliseconds(threadEnded - started));
		ASSERT_TRUE(Platform::IsQuitPending()) << "the wait ran out instead of being released";
		EXPECT_LE(Milliseconds(released - started), 1000);
		Platform::sMessage message;
		ASSERT_TRUE(Platform::PeekMessage(message));
		EXPECT_EQ(message.message, Platform::Messages::Quit);
		EXPECT_EQ(static_cast<std::int32_t>(message.wParam), 1);
		Log::CleanUp();
	}
}

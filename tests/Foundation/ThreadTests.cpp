/*
 * Exercises cThread and the platform's thread calls: handing over a function and its data, exit
 * codes, a second start, waits that time out, closing early and termination. Atomics and events
 * carry the results from the started threads back to the test, and the tests release a blocked
 * thread before they wait for it without a time limit. Where logging matters, a test either
 * expects no quellon.log at all or closes the log and compares it whole.
 */
#include "Engine/Foundation/Sync/cThread.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Platform/Threads.h"
#include "PlatformTexts.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{
	using namespace quellon;
	using Sync::cEvent;
	using Sync::cThread;

	TEST(Thread, TheFunctionGetsTheUserDataOnItsOwnThread)
	{
		const Tests::cTestDirectory directory;
		cThread thread;
		int userData = 0;
		// Both atomics start with values that the checks below reject, so a function that never
		// ran can't pass.
		std::atomic<void*> received{ nullptr };
		std::atomic<Platform::tThreadId> ranOn{ 0 };
		{
			// A function that lives only on this stack frame: Start returns once the thread has its copy
			std::string capturedByValue = "kept";
			// The atomics are captured by reference because they live until after WaitForExit. The
			// string is captured by value because its scope closes right after Start.
			ASSERT_EQ(thread.Start(&userData,
						  [&received, &ranOn, capturedByValue](void* i_userData)
						  {
							  // A damaged copy of the string leaves received null, which fails the
							  // comparison with &userData.
							  if (capturedByValue == "kept")
							  {
								  received = i_userData;
							  }
							  ranOn = Platform::GetCurrentThreadId();
						  }),
				ResultCodes::Success);
		}
		// The function may already have returned here. The check still holds because IsRunning
		// goes by the held handle, which a successful WaitForExit gives up.
		EXPECT_TRUE(thread.IsRunning());
		EXPECT_EQ(thread.WaitForExit(Sync::NoTimeOut), ResultCodes::Success);
		EXPECT_FALSE(thread.IsRunning());
		EXPECT_EQ(received, &userData);
		EXPECT_NE(ranOn, 0u);
		EXPECT_NE(ranOn, Platform::GetCurrentThreadId());
		EXPECT_FALSE(std::filesystem::exists("quellon.log")) << "nothing failed, so nothing is logged";
	}

	TEST(Thread, ExitCodeIsOneAfterTheFunctionReturned)
	{
		std::atomic<bool> ran{ false };
		Sync::sThreadStartData startData;
		startData.function = [&ran](void*) { ran = true; };
		ASSERT_EQ(startData.dataExtractedEvent.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		// Starts the thread procedure without a cThread, so the test keeps the handle and can read
		// the exit code. The thread gets a pointer into this stack frame, so the frame mustn't be
		// left before the wait below has succeeded.
		const Platform::tThread thread = Platform::StartThread(Sync::ThreadProcedure, &startData);
		ASSERT_NE(thread, nullptr);
		ASSERT_EQ(Platform::WaitForThread(thread, Sync::NoTimeOut), Platform::eWaitResult::Signaled);
		std::uint32_t exitCode = 0;
		ASSERT_TRUE(Platform::GetThreadExitCode(thread, exitCode));
		EXPECT_EQ(exitCode, 1u);
		EXPECT_TRUE(ran);
		// A wait of 0 only asks for the state: the thread has ended, so its signal must be there
		// already.
		EXPECT_EQ(startData.dataExtractedEvent.Wait(0), ResultCodes::Success) << "the thread signaled that it took its data";
		EXPECT_TRUE(Platform::CloseThread(thread));
	}

	TEST(Thread, ASecondStartFailsWhileTheHandleIsHeldEvenAfterTheFunctionReturned)
	{
		const Tests::cTestDirectory directory;
		cThread thread;
		std::atomic<int> runs{ 0 };
		const auto count = [&runs](void*) { ++runs; };
		ASSERT_EQ(thread.Start(nullptr, count), ResultCodes::Success);
		// Lets the function run first, so the second Start meets a thread whose work is done but
		// whose handle is still held.
		while (runs == 0)
		{
			std::this_thread::yield();
		}
		EXPECT_EQ(thread.Start(nullptr, count), ResultCodes::Failure);
		EXPECT_EQ(thread.WaitForExit(5000), ResultCodes::Success);
		// Still 1, so the refused Start didn't run the function either.
		EXPECT_EQ(runs, 1);

		// Once closed, the object starts again
		ASSERT_EQ(thread.Start(nullptr, count), ResultCodes::Success);
		EXPECT_EQ(thread.WaitForExit(5000), ResultCodes::Success);
		EXPECT_EQ(runs, 2);
		static_cast<void>(Log::CleanUp());
		EXPECT_EQ(Tests::ReadLog(),
			Tests::WithLogLineEnds("Re-opened log file\nAn attempt was made to start a thread that was already running\nClosing log file\n"));
	}

	TEST(Thread, WaitForExitTimesOutWithoutLoggingAndKeepsTheHandle)
	{
		const Tests::cTestDirectory directory;
		cEvent release;
		ASSERT_EQ(release.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		cThread thread;
		ASSERT_EQ(thread.Start(&release, [](void* i_release) { static_cast<void>(static_cast<cEvent*>(i_release)->Wait(Sync::NoTimeOut)); }),
			ResultCodes::Success);
		// 0 only asks, 30 really waits. Both must keep the handle, or the last WaitForExit would
		// succeed at once, as it does for an empty object, without waiting for the thread.
		EXPECT_EQ(thread.WaitForExit(0), ResultCodes::TimedOut);
		EXPECT_EQ(thread.WaitForExit(30), ResultCodes::TimedOut);
		EXPECT_TRUE(thread.IsRunning());
		ASSERT_EQ(release.Signal(), ResultCodes::Success);
		EXPECT_EQ(thread.WaitForExit(Sync::NoTimeOut), ResultCodes::Success);
		EXPECT_FALSE(thread.IsRunning());
		EXPECT_FALSE(std::filesystem::exists("quellon.log"));
	}

	TEST(Thread, AnEmptyObjectWaitsAndClosesWithoutDoingAnything)
	{
		const Tests::cTestDirectory directory;
		cThread thread;
		// With no thread behind the object, even a wait without a time limit returns at once.
		EXPECT_EQ(thread.WaitForExit(Sync::NoTimeOut), ResultCodes::Success);
		EXPECT_EQ(thread.Close(), ResultCodes::Success);
		EXPECT_FALSE(std::filesystem::exists("quellon.log"));
	}

	TEST(Thread, ClosingTheHandleOfARunningThreadLetsItFinish)
	{
		// Declared outside the inner block because the thread goes on using both events by
		// reference after the cThread object is gone.
		cEvent release, finished;
		ASSERT_EQ(release.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		ASSERT_EQ(finished.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		{
			cThread thread;
			ASSERT_EQ(thread.Start(nullptr,
						  [&](void*)
						  {
							  static_cast<void>(release.Wait(Sync::NoTimeOut));
							  static_cast<void>(finished.Signal());
						  }),
				ResultCodes::Success);
			EXPECT_EQ(thread.Close(), ResultCodes::Success);
			EXPECT_FALSE(thread.IsRunning());
		}
		ASSERT_EQ(release.Signal(), ResultCodes::Success);
		// With the handle closed, this event is the only sign that the function reached its end.
		// It can't come early, since the function blocks until release is signaled.
		EXPECT_EQ(finished.Wait(5000), ResultCodes::Success);
	}

	TEST(Thread, TerminateCanOnlyConfirmAThreadThatHasEnded)
	{
		// Puts both events behind the single pointer that a thread procedure receives.
		struct sEvents
		{
			cEvent running, release;
		} events;
		ASSERT_EQ(events.running.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		ASSERT_EQ(events.release.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		const Platform::tThread thread = Platform::StartThread(
			[](void* i_events) -> std::uint32_t
			{
				auto& shared = *static_cast<sEvents*>(i_events);
				static_cast<void>(shared.running.Signal());
				// 7 stands for a normal release and 8 for a failed wait, so the exit code tells
				// how the thread ended; a terminated one has the code given to TerminateThread
				// instead.
				return shared.release.Wait(Sync::NoTimeOut).IsSuccess() ? 7u : 8u;
			},
			&events);
		ASSERT_NE(thread, nullptr);
		// A thread stopped while it is still being set up can hold the loader's lock, and the
		// process then hangs at its exit (seen under Wine), so it is stopped only once it runs
		ASSERT_EQ(events.running.Wait(30000), ResultCodes::Success);
		std::uint32_t exitCode = 0;
		// The thread is blocked on release, so it has no exit code to give yet.
		EXPECT_FALSE(Platform::GetThreadExitCode(thread, exitCode));
#ifdef _WIN32
		// Windows stops the running thread where it is, with the given exit code
		EXPECT_TRUE(Platform::TerminateThread(thread, 5));
		// TerminateThread on Windows only starts the termination, so the thread's end is awaited
		// before its code is read.
		ASSERT_EQ(Platform::WaitForThread(thread, Sync::NoTimeOut), Platform::eWaitResult::Signaled);
		ASSERT_TRUE(Platform::GetThreadExitCode(thread, exitCode));
		EXPECT_EQ(exitCode, 5u);
		EXPECT_TRUE(Platform::CloseThread(thread));
#else
		// POSIX can't stop a running thread safely, so this is refused and the thread runs on
		EXPECT_FALSE(Platform::TerminateThread(thread, 0));
		ASSERT_EQ(events.release.Signal(), ResultCodes::Success);
		ASSERT_EQ(Platform::WaitForThread(thread, Sync::NoTimeOut), Platform::eWaitResult::Signaled);
		// Succeeds now that the thread has ended, but the 0 given here doesn't replace the
		// thread's own 7, as the next calls show.
		EXPECT_TRUE(Platform::TerminateThread(thread, 0));
		ASSERT_TRUE(Platform::GetThreadExitCode(thread, exitCode));
		EXPECT_EQ(exitCode, 7u);
		EXPECT_TRUE(Platform::CloseThread(thread));
#endif
	}
}

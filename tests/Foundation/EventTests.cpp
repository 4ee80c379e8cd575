/*
 * Checks the event class through the result codes of its waits and signals: how many waits one
 * signal releases under each reset type, what the initial state and the time limits do, and what
 * happens without a created event. The concurrent cases count outcomes in atomics and compare them
 * only after joining both threads. The failure cases compare the whole log, so a missing or an
 * extra line fails them too.
 */
#include "Engine/Foundation/Sync/cEvent.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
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
	using Sync::eInitialState;
	using Sync::eResetType;

	std::string ReadLogAfterCleanUp()
	{
		// The clean-up writes the "Closing log file" line that ends the expected texts, so this
		// comes after the last call whose log lines matter.
		static_cast<void>(Log::CleanUp());
		return Tests::ReadLog();
	}

	TEST(Event, AnAutomaticResetEventReleasesExactlyOneOfTwoWaiters)
	{
		cEvent event;
		ASSERT_EQ(event.Create(eResetType::Automatic, eInitialState::NonSignaled), ResultCodes::Success);
		std::atomic<int> released{ 0 }, timedOut{ 0 };
		const auto wait = [&]
		{
			// The waiter that gets no signal has to run into this limit, or its join below would
			// never return. Every result but success counts as timed out, so the two counters add
			// up to 2.
			const cResultCode result = event.Wait(1000);
			(result == ResultCodes::Success ? released : timedOut)++;
		};
		std::thread first(wait), second(wait);
		// Neither thread needs to be waiting yet: the event stays signaled until one wait takes
		// the signal.
		ASSERT_EQ(event.Signal(), ResultCodes::Success);
		first.join();
		second.join();
		EXPECT_EQ(released, 1);
		EXPECT_EQ(timedOut, 1);
		// The release used the signal up
		EXPECT_EQ(event.Wait(0), ResultCodes::TimedOut);
	}

	TEST(Event, AManualResetEventReleasesEveryWaitUntilItIsCleared)
	{
		cEvent event;
		ASSERT_EQ(event.Create(eResetType::Manual, eInitialState::NonSignaled), ResultCodes::Success);
		std::atomic<int> released{ 0 };
		// A success adds 1 and a failure 0, so 2 means that both waits were released.
		std::thread first([&] { released += event.Wait(Sync::NoTimeOut).IsSuccess(); });
		std::thread second([&] { released += event.Wait(Sync::NoTimeOut).IsSuccess(); });
		ASSERT_EQ(event.Signal(), ResultCodes::Success);
		first.join();
		second.join();
		EXPECT_EQ(released, 2);
		// Nothing has cleared the event, so even a wait that allows no time succeeds after two
		// releases.
		EXPECT_EQ(event.Wait(0), ResultCodes::Success);
	}

	TEST(Event, InitialStateAndTimeOuts)
	{
		const Tests::cTestDirectory directory;
		cEvent signaled, nonSignaled;
		ASSERT_EQ(signaled.Create(eResetType::Automatic, eInitialState::Signaled), ResultCodes::Success);
		ASSERT_EQ(nonSignaled.Create(eResetType::Automatic, eInitialState::NonSignaled), ResultCodes::Success);
		EXPECT_EQ(signaled.Wait(0), ResultCodes::Success);
		// The wait before took the initial signal, as the event resets automatically.
		EXPECT_EQ(signaled.Wait(0), ResultCodes::TimedOut);
		EXPECT_EQ(nonSignaled.Wait(0), ResultCodes::TimedOut);
		EXPECT_EQ(nonSignaled.Wait(20), ResultCodes::TimedOut);
		EXPECT_FALSE(std::filesystem::exists("quellon.log")) << "a time-out is not logged";
	}

	TEST(Event, AnEventThatWasNeverCreatedFailsWithItsMessage)
	{
		const Tests::cTestDirectory directory;
		cEvent event;
		EXPECT_EQ(event.Wait(0), ResultCodes::Failure);
		// Logs the same text as the plain wait, which is why the expected log holds that line
		// twice.
		EXPECT_EQ(event.WaitWhileHandlingSentMessages(0), ResultCodes::Failure);
		EXPECT_EQ(event.Signal(), ResultCodes::Failure);
		// Closing an event that was never created logs nothing: the closing line directly follows
		// the signal's failure.
		event.Close();
		// What the system says to a signal without an event: EINVAL, or ERROR_INVALID_HANDLE (6)
#ifdef _WIN32
		const std::string signalError = System::GetLastErrorText(6);
#else
		const std::string signalError = "Invalid argument";
#endif
		EXPECT_EQ(ReadLogAfterCleanUp(),
			Tests::WithLogLineEnds("Re-opened log file\n"
								   "An attempt was made to wait for an event that hadn't been initialized\n"
								   "An attempt was made to wait for an event that hadn't been initialized\n"
								   QUELLON_PLATFORM_NAME " failed to signal an event: " +
				signalError + "\nClosing log file\n"));
	}

	TEST(Event, ClosingTwiceDoesNothingMore)
	{
		const Tests::cTestDirectory directory;
		cEvent event;
		// Manual and signaled, so a wait would succeed at once if the event were still held after
		// closing.
		ASSERT_EQ(event.Create(eResetType::Manual, eInitialState::Signaled), ResultCodes::Success);
		event.Close();
		event.Close();
		EXPECT_EQ(event.Wait(0), ResultCodes::Failure) << "a closed event holds nothing";
		EXPECT_EQ(ReadLogAfterCleanUp(),
			Tests::WithLogLineEnds("Re-opened log file\nAn attempt was made to wait for an event that hadn't been initialized\nClosing log file\n"));
	}
}

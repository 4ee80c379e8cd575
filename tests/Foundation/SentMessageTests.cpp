/*
 * Checks calls that one thread sends to another and waits for. The receiving thread runs them
 * while it waits for an event, dispatches sent messages or waits for a send of its own. The tests
 * cover where a call runs, what the sender gets back, and how quits, time-outs, unreachable
 * threads and sends in both directions affect the waiting.
 */
#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Foundation/Sync/cThread.h"

#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
	using namespace quellon;
	using Sync::cEvent;

	// What a sent call leaves behind. The fields are atomic because one thread can poll them while
	// another runs the call.
	struct sCallRecord
	{
		std::atomic<Platform::tThreadId> ranOn{ 0 };
		std::atomic<int> runs{ 0 };
	};
	void RecordCall(void* const i_record)
	{
		sCallRecord& record = *static_cast<sCallRecord*>(i_record);
		// Stored before the count goes up, so whoever sees runs above 0 also finds the thread's id
		// here.
		record.ranOn = Platform::GetCurrentThreadId();
		++record.runs;
	}

	TEST(SentMessages, ACallSentToAWaitingThreadRunsThereAndTheSendReturns)
	{
		cEvent frameSubmitted;
		ASSERT_EQ(frameSubmitted.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		const Platform::tThreadId waitingThread = Platform::GetCurrentThreadId();
		sCallRecord record;
		std::atomic<bool> sendSucceeded{ false };
		// Like a synchronous close from the loop thread while the main thread waits for a frame:
		// the event is only signaled after the send came back
		std::thread sender(
			[&]
			{
				// If the waiting thread didn't run the call during its wait, this send would not
				// return, the signal below would never come and both threads would hang.
				sendSucceeded = Platform::SendToThread(waitingThread, RecordCall, &record);
				static_cast<void>(frameSubmitted.Signal());
			});
		EXPECT_EQ(frameSubmitted.WaitWhileHandlingSentMessages(Sync::NoTimeOut), ResultCodes::Success);
		sender.join();
		EXPECT_TRUE(sendSucceeded);
		EXPECT_EQ(record.runs, 1);
		EXPECT_EQ(record.ranOn, waitingThread);
	}

	TEST(SentMessages, AQuitPostedByASentCallEndsTheWait)
	{
		Platform::Test::Reset();
		cEvent neverSignaled;
		ASSERT_EQ(neverSignaled.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		const Platform::tThreadId waitingThread = Platform::GetCurrentThreadId();
		std::thread sender([waitingThread] { Platform::SendToThread(waitingThread, [](void*) { Platform::PostQuitMessage(3); }, nullptr); });
		// The wait has no time limit, so TimedOut can only come from the quit. The quit message
		// stays in the queue for the PeekMessage below, with its exit code 3 in wParam.
		EXPECT_EQ(neverSignaled.WaitWhileHandlingSentMessages(Sync::NoTimeOut), ResultCodes::TimedOut);
		sender.join();
		Platform::sMessage message;
		ASSERT_TRUE(Platform::PeekMessage(message));
		EXPECT_EQ(message.message, 0x0012u);
		EXPECT_EQ(message.wParam, 3u);
		Platform::Test::Reset();
	}

	TEST(SentMessages, AFiniteWaitKeepsItsRemainingTimeAcrossSentCalls)
	{
		cEvent neverSignaled;
		ASSERT_EQ(neverSignaled.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		const Platform::tThreadId waitingThread = Platform::GetCurrentThreadId();
		sCallRecord record;
		std::atomic<bool> stop{ false }, senderDone{ false };
		// Sends keep arriving for longer than the time-out; the wait must still end
		std::thread sender(
			[&]
			{
				// With a pause of 5 ms between sends, a wait that began its full time-out again
				// after each call would never run out.
				while (!stop)
				{
					Platform::SendToThread(waitingThread, RecordCall, &record);
					std::this_thread::sleep_for(std::chrono::milliseconds(5));
				}
				senderDone = true;
			});
		EXPECT_EQ(neverSignaled.WaitWhileHandlingSentMessages(200), ResultCodes::TimedOut);
		// The sender sees this only once its current send has returned. Joining it right away
		// could leave each thread waiting for the other.
		stop = true;
		// Answer the send that may still be on its way
		while (!senderDone)
		{
			Platform::DispatchSentMessages();
			std::this_thread::yield();
		}
		sender.join();
		EXPECT_GT(record.runs, 0);
	}

	TEST(SentMessages, SendsThatCantBeDeliveredFailAtOnce)
	{
		sCallRecord record;
		EXPECT_FALSE(Platform::SendToThread(Platform::GetCurrentThreadId(), RecordCall, &record)) << "a thread can't wait for itself";

		std::atomic<Platform::tThreadId> endedThread{ 0 };
		// The thread is joined before its id is used, so the id belongs to a thread that has
		// surely ended.
		std::thread([&] { endedThread = Platform::GetCurrentThreadId(); }).join();
		EXPECT_FALSE(Platform::SendToThread(endedThread, RecordCall, &record));
		EXPECT_EQ(record.runs, 0);
	}

	TEST(SentMessages, TwoThreadsSendingToEachOtherAtOnceBothGetAnswered)
	{
		std::atomic<Platform::tThreadId> firstId{ 0 }, secondId{ 0 };
		std::atomic<int> ready{ 0 };
		sCallRecord toFirst, toSecond;
		// Without answering its own incoming calls while it waits, each send would wait forever
		const auto run = [&](std::atomic<Platform::tThreadId>& o_ownId, std::atomic<Platform::tThreadId>& i_otherId, sCallRecord& io_toOther,
							 const sCallRecord& i_toSelf)
		{
			o_ownId = Platform::GetCurrentThreadId();
			++ready;
			// Each thread stores its id before it raises ready, so at 2 both ids are known and
			// neither send goes to id 0.
			while (ready < 2)
			{
				std::this_thread::yield();
			}
			EXPECT_TRUE(Platform::SendToThread(i_otherId, RecordCall, &io_toOther));
			// Stay alive until the other thread's send was answered too
			while (i_toSelf.runs == 0)
			{
				Platform::DispatchSentMessages();
				std::this_thread::yield();
			}
		};
		std::thread first([&] { run(firstId, secondId, toSecond, toFirst); });
		// The arguments are mirrored: the record one thread passes along with its send is the one
		// the other watches for its own incoming call.
		std::thread second([&] { run(secondId, firstId, toFirst, toSecond); });
		first.join();
		second.join();
		EXPECT_EQ(toFirst.ranOn, firstId);
		EXPECT_EQ(toSecond.ranOn, secondId);
	}
}

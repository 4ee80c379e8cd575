// The message loop, messages sent between threads, and window search and titles from other threads,
// as the engine relies on them from every backend
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Foundation/Sync/cEvent.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;

	// Adds nothing to the fixture, but its name becomes part of each case's window class name.
	class MessageContract : public cBackendTest {};

	// The click queues a Close, PumpMessages dispatches it, and the default handling destroys the
	// window. The 5000 ms are only an upper limit, as the Quit ends the pump.
	TEST_F(MessageContract, TheCloseBoxReachesTheProcedureAsClose)
	{
		sRecorder& recorder = NewRecorder();
		recorder.exitCode = 5;
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		ShowWindow(window, ShowNormal);
		ASSERT_TRUE(Backend::ClickCloseBox(window));

		const std::vector<sMessage> messages = PumpMessages(5000);
		ASSERT_GE(messages.size(), 2u);
		// Counted from the end, since other messages may be queued before the Close. Destroy and
		// NcDestroy go straight to the procedure and show up in the recorder only.
		EXPECT_EQ(messages[messages.size() - 2].window, window);
		EXPECT_EQ(messages[messages.size() - 2].message, Messages::Close);
		// The default handling of Close destroyed the window, whose NcDestroy posted the quit
		EXPECT_EQ(messages.back().message, Messages::Quit);
		EXPECT_EQ(messages.back().wParam, 5u);
		EXPECT_EQ(recorder.GetMessages(),
			(std::vector<std::uint32_t>{ Messages::NcCreate, Messages::Close, Messages::Destroy, Messages::NcDestroy }));
		EXPECT_EQ(recorder.window, nullptr);
	}

	TEST_F(MessageContract, QuitIsPerThreadAndCarriesTheExitCode)
	{
		EXPECT_FALSE(IsQuitPending());
		PostQuitMessage(-1);
		// Asking doesn't take the quit: PeekMessage below still gets it.
		EXPECT_TRUE(IsQuitPending());
		// Starts as the wrong answer, so the check fails unless the thread really wrote its
		// result.
		bool otherThreadSeesQuit = true;
		std::thread other([&] {
			sMessage message;
			otherThreadSeesQuit = IsQuitPending() || PeekMessage(message);
		});
		other.join();
		EXPECT_FALSE(otherThreadSeesQuit);

		sMessage message;
		ASSERT_TRUE(PeekMessage(message));
		EXPECT_EQ(message.message, Messages::Quit);
		EXPECT_EQ(message.window, nullptr);
		// The code travels in an unsigned wParam. Narrowing to 32 bits gives -1 back whether it
		// was stored as 0xFFFFFFFF or with the upper half set as well.
		EXPECT_EQ(static_cast<std::int32_t>(message.wParam), -1);
		EXPECT_EQ(DispatchMessage(message), 0);
		// The peek above took the quit, which comes only once.
		EXPECT_FALSE(IsQuitPending());
		EXPECT_FALSE(PeekMessage(message));
	}

	// Three messages go from the loop thread to a window whose thread only waits on events: one
	// answered with the recorder's reply, a Close that destroys the window, and one that comes too
	// late. The events keep the first two in separate waits.
	TEST_F(MessageContract, SendMessageFromAnotherThreadIsHandledWhileTheWindowsThreadWaits)
	{
		sRecorder& recorder = NewRecorder();
		recorder.reply = 42;
		recorder.exitCode = 9;
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);

		Sync::cEvent answered, firstWaitOver, closed;
		ASSERT_TRUE(answered.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled).IsSuccess());
		ASSERT_TRUE(firstWaitOver.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled).IsSuccess());
		ASSERT_TRUE(closed.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled).IsSuccess());
		// -1 is none of the expected replies (42, 0 and 0), so a send that never returned can't
		// pass.
		std::atomic<std::intptr_t> reply{ -1 }, closeReply{ -1 }, lateReply{ -1 };
		std::atomic<std::uint32_t> lateError{ 0 };
		std::thread loopThread([&] {
			// The window's thread is already waiting when the first message comes
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			// The procedure has no case of its own for 0x0400, so it answers with the recorder's
			// reply, 42.
			reply = SendMessage(window, 0x0400, 1, 2);
			answered.Signal();
			// Not while the first wait still dispatches: it would run the Close too
			firstWaitOver.Wait(10000);
			// As iApplication::Exit does: a synchronous Close
			closeReply = SendMessage(window, Messages::Close, 0, 0);
			closed.Signal();
			// An answer of 42 here would mean that the destroyed window still handled messages.
			lateReply = SendMessage(window, 0x0400, 0, 0);
			// Read on the thread that made the call, right after it.
			lateError = GetLastError();
		});
		// This wait runs the procedure for messages sent meanwhile. With a plain Wait the loop
		// thread's SendMessage would find nobody to answer it, and both threads would stand still
		// until the limit.
		EXPECT_TRUE(answered.WaitWhileHandlingSentMessages(10000).IsSuccess());
		EXPECT_EQ(reply.load(), 42);
		firstWaitOver.Signal();
		// Handling the Close destroyed the window and posted the quit, which ends the wait early
		const auto start = std::chrono::steady_clock::now();
		const cResultCode waitResult = closed.WaitWhileHandlingSentMessages(10000);
		const auto waited = std::chrono::steady_clock::now() - start;
		// Joined before the checks: they read what the thread wrote, and the loop over
		// recorder.seen takes no lock.
		loopThread.join();
		// A wait ended by a quit reports TimedOut as well. Only the time tells the two apart:
		// under 5 s of the 10 s allowed means that the quit ended it.
		EXPECT_EQ(waitResult, ResultCodes::TimedOut);
		EXPECT_LT(waited, std::chrono::seconds(5));
		EXPECT_EQ(closeReply.load(), 0);
		EXPECT_TRUE(IsQuitPending());
		// The window was gone for the third message
		EXPECT_EQ(lateReply.load(), 0);
		EXPECT_EQ(lateError.load(), Backend::GetErrors().invalidWindowHandle);

		EXPECT_EQ(recorder.GetMessages(), (std::vector<std::uint32_t>{ Messages::NcCreate, 0x0400, Messages::Close, Messages::Destroy,
											  Messages::NcDestroy }));
		for (const sRecorder::sSeen& seen : recorder.seen)
		{
			// The messages were sent from the loop thread but must run on the thread that owns the
			// window.
			EXPECT_EQ(seen.thread, GetCurrentThreadId()) << "message " << seen.message;
		}
		sMessage message;
		ASSERT_TRUE(PeekMessage(message));
		EXPECT_EQ(message.message, Messages::Quit);
		EXPECT_EQ(message.wParam, 9u);
	}

	TEST_F(MessageContract, AnotherThreadFindsTheWindowByClassAndSetsItsTitle)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		ShowWindow(window, ShowNormal);
		// The escapes are the UTF-8 bytes of a long dash and a u with two dots, so the title also
		// shows whether text beyond ASCII comes through unchanged.
		const std::string title = "Input Buffering  |  Mode: In the air  \xE2\x80\x94 \xC3\xBC";

		// The thread fills this in and it is read only after the join, so plain members are
		// enough; isTitleSet is read while both threads run and has to be atomic. Each flag starts
		// as the value that fails its check.
		struct sOutcome
		{
			tWindow found = nullptr, foundAgain = nullptr, missing = nullptr;
			bool isSet = false, isSetAfterDestruction = true, isSetAfterForgetting = true;
			std::uint32_t errorAfterForgetting = 0;
		} outcome;
		std::atomic<bool> isTitleSet{ false };
		Sync::cEvent destroyed;
		ASSERT_TRUE(destroyed.Create(Sync::eResetType::Manual, Sync::eInitialState::NonSignaled).IsSuccess());
		std::thread loopThread([&] {
			outcome.found = FindWindowByClass(m_className.c_str());
			// A second search for the same window has to give the same handle, also where found
			// windows have handles of their own.
			outcome.foundAgain = FindWindowByClass(m_className.c_str());
			outcome.missing = FindWindowByClass("quellon test: no window has this class");
			outcome.isSet = SetWindowTextWithTimeout(outcome.found, title.c_str(), 2000);
			isTitleSet = true;
			destroyed.Wait(10000);
			// The window is destroyed by now but its handle not yet forgotten; both states have to
			// make the call fail.
			outcome.isSetAfterDestruction = SetWindowTextWithTimeout(outcome.found, "too late", 1000);
			ForgetFoundWindow(outcome.found);
			outcome.isSetAfterForgetting = SetWindowTextWithTimeout(outcome.found, "forgotten", 1000);
			outcome.errorAfterForgetting = GetLastError();
		});
		// The window's thread goes on with its loop meanwhile
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (!isTitleSet && (std::chrono::steady_clock::now() < deadline))
		{
			// Returns after about a millisecond, so the flag is looked at often, and the deadline
			// keeps a stuck thread from hanging the test.
			PumpMessages(1);
		}
		// Read before the window is destroyed, because afterwards there is no title to ask for.
		const std::optional<std::string> shown = Backend::GetTitle(window);
		EXPECT_TRUE(DestroyWindow(window));
		destroyed.Signal();
		loopThread.join();

		// An ASSERT returns from the test at once, so it has to wait until after the join:
		// destroying a std::thread that is still joinable ends the program.
		ASSERT_TRUE(isTitleSet);
		EXPECT_NE(outcome.found, nullptr);
		if (!Backend::AreFoundWindowsHandlesOfTheirOwn())
		{
			EXPECT_EQ(outcome.found, window);
		}
		EXPECT_EQ(outcome.foundAgain, outcome.found);
		EXPECT_EQ(outcome.missing, nullptr);
		EXPECT_TRUE(outcome.isSet);
		EXPECT_EQ(shown, title);
		EXPECT_FALSE(outcome.isSetAfterDestruction);
		EXPECT_FALSE(outcome.isSetAfterForgetting);
		EXPECT_EQ(outcome.errorAfterForgetting, Backend::GetErrors().invalidWindowHandle);
	}

	TEST_F(MessageContract, TheWindowsOwnThreadSetsTheTitleToo)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);

		// Nothing pumps messages in this case, so the title has to be in place when the call
		// returns, for the window's handle and for a found one alike.
		ASSERT_TRUE(SetWindowTextWithTimeout(window, "by handle", 100));
		EXPECT_EQ(Backend::GetTitle(window), std::string("by handle"));
		const tWindow found = FindWindowByClass(m_className.c_str());
		ASSERT_NE(found, nullptr);
		ASSERT_TRUE(SetWindowTextWithTimeout(found, "by search", 100));
		EXPECT_EQ(Backend::GetTitle(window), std::string("by search"));
		ForgetFoundWindow(found);
		EXPECT_TRUE(DestroyWindow(window));
	}

	// Forgetting one found window leaves the thread's other found windows working
	TEST_F(MessageContract, ForgettingOneFoundWindowKeepsTheOthers)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow first = CreateTestWindow(recorder);
		ASSERT_NE(first, nullptr);
		// A class of its own lets the search tell the two windows apart. The fixture keeps only
		// one class in m_class, so this case unregisters the second itself.
		const std::string secondClassName = m_className + " second";
		sWindowClass secondClass;
		secondClass.className = secondClassName.c_str();
		secondClass.procedure = DefaultWindowProcedure;
		secondClass.instance = GetProgramInstance();
		const tAtom secondAtom = RegisterWindowClass(secondClass);
		ASSERT_NE(secondAtom, 0);
		const tWindow second = CreateWindow(secondAtom, "second", eWindowStyle::Main, GetProgramInstance(), nullptr);
		ASSERT_NE(second, nullptr);

		const tWindow foundFirst = FindWindowByClass(m_className.c_str());
		const tWindow foundSecond = FindWindowByClass(secondClassName.c_str());
		ASSERT_NE(foundFirst, nullptr);
		ASSERT_NE(foundSecond, nullptr);
		EXPECT_NE(foundFirst, foundSecond);
		ForgetFoundWindow(foundFirst);
		EXPECT_TRUE(SetWindowTextWithTimeout(foundSecond, "still found", 100));
		EXPECT_EQ(Backend::GetTitle(second), std::string("still found"));
		// Elsewhere the found handle is the window's own, which still works after forgetting.
		if (Backend::AreFoundWindowsHandlesOfTheirOwn())
		{
			// The forgotten handle is no more
			SetLastError(0);
			EXPECT_FALSE(SetWindowTextWithTimeout(foundFirst, "forgotten", 100));
			EXPECT_EQ(GetLastError(), Backend::GetErrors().invalidWindowHandle);
		}
		// Found again, it works again
		const tWindow foundAgain = FindWindowByClass(m_className.c_str());
		EXPECT_TRUE(SetWindowTextWithTimeout(foundAgain, "found again", 100));
		EXPECT_EQ(Backend::GetTitle(first), std::string("found again"));
		ForgetFoundWindow(foundAgain);
		ForgetFoundWindow(foundSecond);

		// The window goes before its class, which can't be unregistered while it has windows. The
		// first window is left to TearDown, which finds it through its recorder.
		EXPECT_TRUE(DestroyWindow(second));
		EXPECT_TRUE(UnregisterWindowClass(secondAtom, GetProgramInstance()));
	}
}

// Each thread's message queue, and messages sent to a window from another thread
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Test/TestState.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>

namespace
{
	// Guarded by GetLock, like the two variables below. A thread's queue appears with the first
	// peek or post that concerns it and stays until ResetMessages.
	std::map<quellon::Platform::tThreadId, std::deque<quellon::Platform::sMessage>> s_queues;
	std::vector<std::string> s_titlesSet;
	bool s_titleTimesOut = false;

	// One sent message together with its answer. It lives on the sender's stack in SendMessage,
	// which works because SendToThread blocks until the receiver has run the call.
	struct sSentMessage
	{
		quellon::Platform::tWindow window = nullptr;
		std::uint32_t message = 0;
		std::uintptr_t wParam = 0;
		std::intptr_t lParam = 0;
		std::intptr_t result = 0;
	};

	// Null when the window is gone
	quellon::Platform::tWindowProcedure GetLiveProcedure(const quellon::Platform::tWindow i_window)
	{
		// The lock ends with this function, so callers run the returned procedure without it. The
		// mutex is not recursive, and a procedure that called back into the platform would
		// otherwise deadlock.
		std::lock_guard lock(quellon::Platform::Test::GetLock());
		const auto* const window = quellon::Platform::Test::FindLiveWindow(i_window);
		if (window == nullptr)
		{
			quellon::Platform::SetLastError(quellon::Platform::ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		return window->procedure;
	}

	// Runs on the window's thread; the window may have gone while the message was on its way
	void HandleSentMessage(void* const io_context)
	{
		auto& sent = *static_cast<sSentMessage*>(io_context);
		// For a window that has gone, result keeps its initial 0, which SendMessage then returns.
		if (const auto procedure = GetLiveProcedure(sent.window))
		{
			sent.result = procedure(sent.window, sent.message, sent.wParam, sent.lParam);
		}
	}
}

bool quellon::Platform::PeekMessage(sMessage& o_message)
{
	// Runs before the lock is taken, because the handlers take it themselves. It also lets a
	// thread that only polls its queue answer senders that are blocked on it.
	DispatchSentMessages();
	std::lock_guard lock(Test::GetLock());
	auto& queue = s_queues[GetCurrentThreadId()];
	if (queue.empty())
	{
		return false;
	}
	o_message = queue.front();
	queue.pop_front();
	return true;
}

void quellon::Platform::TranslateMessage(const sMessage&)
{
	// Keyboard input is polled, so there are no character messages to make
}

std::intptr_t quellon::Platform::DispatchMessage(const sMessage& i_message)
{
	// A message without a window belongs to the thread itself, so there is no procedure to call.
	if (i_message.window == nullptr)
	{
		return 0;
	}
	const auto procedure = GetLiveProcedure(i_message.window);
	return (procedure != nullptr) ? procedure(i_message.window, i_message.message, i_message.wParam, i_message.lParam) : 0;
}

void quellon::Platform::PostQuitMessage(const std::int32_t i_exitCode)
{
	sMessage quit;
	quit.message = Messages::Quit;
	// The sign survives the trip: exit code -1 becomes a wParam with all bits set, and narrowing
	// that to 32 bits gives -1 again.
	quit.wParam = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i_exitCode));
	std::lock_guard lock(Test::GetLock());
	s_queues[GetCurrentThreadId()].push_back(quit);
}

bool quellon::Platform::IsQuitPending()
{
	// Only looks and removes nothing. Searching with find also avoids creating an empty queue,
	// which operator[] would do.
	std::lock_guard lock(Test::GetLock());
	const auto found = s_queues.find(GetCurrentThreadId());
	return (found != s_queues.end())
		&& std::any_of(found->second.begin(), found->second.end(), [](const sMessage& i_message) { return i_message.message == Messages::Quit; });
}

std::intptr_t quellon::Platform::SendMessage(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam, const std::intptr_t i_lParam)
{
	tThreadId owner = 0;
	{
		// This scope must close before the message goes out: the receiver takes the same lock in
		// GetLiveProcedure, so a sender that blocked while holding it would never be answered.
		std::lock_guard lock(Test::GetLock());
		const auto* const window = Test::FindLiveWindow(i_window);
		if (window == nullptr)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return 0;
		}
		owner = window->ownerThread;
	}
	sSentMessage sent{ i_window, i_message, i_wParam, i_lParam, 0 };
	// SendToThread refuses the calling thread, so a message to one's own window is handled right
	// here as a direct call.
	if (owner == GetCurrentThreadId())
	{
		HandleSentMessage(&sent);
		return sent.result;
	}
	// Fails when the owning thread has ended; nobody is left to run the procedure, so the window
	// is reported as invalid.
	if (!SendToThread(owner, HandleSentMessage, &sent))
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return 0;
	}
	return sent.result;
}

quellon::Platform::tWindow quellon::Platform::FindWindowByClass(const char* const i_className)
{
	if (i_className == nullptr)
	{
		return nullptr;
	}
	std::lock_guard lock(Test::GetLock());
	return Test::FindLiveWindowOfClass(i_className);
}

bool quellon::Platform::SetWindowTextWithTimeout(const tWindow i_window, const char* const i_text, const std::uint32_t)
{
	std::lock_guard lock(Test::GetLock());
	// Checked before the handle, so while the time-out is set even a dead window reports ETIMEDOUT
	// and no title is recorded.
	if (s_titleTimesOut)
	{
		SetLastError(ETIMEDOUT);
		return false;
	}
	auto* const window = Test::FindLiveWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	window->title = (i_text != nullptr) ? i_text : "";
	// Records the title as stored, so a null text appears in the list as an empty string.
	s_titlesSet.push_back(window->title);
	return true;
}

void quellon::Platform::ForgetFoundWindow(const tWindow)
{
	// Found windows are the windows themselves here
}

// Control
//========

std::vector<std::string> quellon::Platform::Test::GetTitlesSet()
{
	std::lock_guard lock(GetLock());
	return s_titlesSet;
}

void quellon::Platform::Test::SetTitleTimesOut(const bool i_timesOut)
{
	std::lock_guard lock(GetLock());
	s_titleTimesOut = i_timesOut;
}

// Only queues the message: the window stays alive until its owner peeks and dispatches the Close
// and the procedure acts on it. A handle without a live window is ignored.
void quellon::Platform::Test::ClickCloseBox(const tWindow i_window)
{
	std::lock_guard lock(GetLock());
	if (const auto* const window = FindLiveWindow(i_window))
	{
		sMessage close;
		close.window = i_window;
		close.message = Messages::Close;
		s_queues[window->ownerThread].push_back(close);
	}
}

void quellon::Platform::Test::ResetMessages()
{
	std::lock_guard lock(GetLock());
	s_queues.clear();
	s_titlesSet.clear();
	s_titleTimesOut = false;
}

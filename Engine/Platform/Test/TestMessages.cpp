// The test backend's hooks of the message loop (Engine/Platform/Hooks.h): each thread's queue in
// memory, the titles set, and the windows that a search finds, which are the windows themselves
#include "Engine/Platform/Test/TestState.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <vector>

namespace
{
	// One queue per thread, made the first time that thread peeks or something is queued for it.
	// These three variables are read and written under Test::GetLock.
	std::map<quellon::Platform::tThreadId, std::deque<quellon::Platform::sMessage>> s_queues;
	std::vector<std::string> s_titlesSet;
	bool s_titleTimesOut = false;
}

// Takes the oldest message of the calling thread and never waits. Close and Quit share the queue,
// so a Close queued before a Quit comes out first.
bool quellon::Platform::Hooks::PeekMessage(sMessage& o_message)
{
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

void quellon::Platform::Hooks::PostQuitMessage(const std::int32_t i_exitCode)
{
	sMessage quit;
	quit.message = Messages::Quit;
	// Widening through the signed type keeps a negative exit code: -1 becomes all one bits, and
	// narrowing wParam to 32 signed bits gives -1 again.
	quit.wParam = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i_exitCode));
	std::lock_guard lock(Test::GetLock());
	s_queues[GetCurrentThreadId()].push_back(quit);
}

bool quellon::Platform::Hooks::IsQuitPending()
{
	std::lock_guard lock(Test::GetLock());
	// A lookup with find, since operator[] would add an empty queue for a thread that only asks.
	const auto found = s_queues.find(GetCurrentThreadId());
	return (found != s_queues.end())
		&& std::any_of(found->second.begin(), found->second.end(), [](const sMessage& i_message) { return i_message.message == Messages::Quit; });
}

quellon::Platform::tWindow quellon::Platform::Hooks::FindWindowByClass(const char* const i_className)
{
	return Front::FindWindowOfClassName(i_className);
}

bool quellon::Platform::Hooks::SetWindowTextWithTimeout(const tWindow i_window, const char* const i_text, const std::uint32_t)
{
	// Held from the lookup to the write: DestroyNativeWindow erases under the same lock, so the
	// window found can't vanish in between.
	std::lock_guard lock(Test::GetLock());
	// Tested before the handle, so while it is set even a null handle ends in ETIMEDOUT, and no
	// title is recorded.
	if (s_titleTimesOut)
	{
		SetLastError(ETIMEDOUT);
		return false;
	}
	Front::sWindowRecord record;
	Test::sSimulatedWindow* const window = Front::FindWindow(i_window, record) ? Test::FindSimulatedWindow(record) : nullptr;
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	window->title = (i_text != nullptr) ? i_text : "";
	s_titlesSet.push_back(window->title);
	return true;
}

void quellon::Platform::Hooks::ForgetFoundWindow(const tWindow)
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

void quellon::Platform::Test::ClickCloseBox(const tWindow i_window)
{
	Front::sWindowRecord record;
	if (Front::FindWindow(i_window, record))
	{
		sMessage close;
		close.window = i_window;
		close.message = Messages::Close;
		std::lock_guard lock(GetLock());
		// The queue is that of the window's thread, not the caller's, so a test can click from
		// another thread. A handle without a window queues nothing.
		s_queues[record.thread].push_back(close);
	}
}

void quellon::Platform::Test::ResetMessages()
{
	std::lock_guard lock(GetLock());
	s_queues.clear();
	s_titlesSet.clear();
	s_titleTimesOut = false;
}

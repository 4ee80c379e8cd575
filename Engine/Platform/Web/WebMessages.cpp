// The web backend's message hooks (Engine/Platform/Hooks.h): each thread's queue in memory. The
// page has no close box; a request to end (EndRequests) still becomes Close for the main window.
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Hooks.h"
#include "Engine/Platform/Web/WebPage.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <mutex>

namespace
{
	std::mutex s_lock;
	std::map<quellon::Platform::tThreadId, std::deque<quellon::Platform::sMessage>> s_queues;
}

bool quellon::Platform::Hooks::PeekMessage(sMessage& o_message)
{
	{
		std::lock_guard lock(s_lock);
		auto& queue = s_queues[GetCurrentThreadId()];
		if (!queue.empty())
		{
			o_message = queue.front();
			queue.pop_front();
			return true;
		}
	}
	if (EndRequests::TakeRequest())
	{
		if (const tWindow window = Front::FindMainWindowOfThread(GetCurrentThreadId()))
		{
			o_message = {};
			o_message.window = window;
			o_message.message = Messages::Close;
			return true;
		}
	}
	return false;
}

void quellon::Platform::Hooks::PostQuitMessage(const std::int32_t i_exitCode)
{
	sMessage quit;
	quit.message = Messages::Quit;
	quit.wParam = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i_exitCode));
	std::lock_guard lock(s_lock);
	s_queues[GetCurrentThreadId()].push_back(quit);
}

bool quellon::Platform::Hooks::IsQuitPending()
{
	std::lock_guard lock(s_lock);
	const auto found = s_queues.find(GetCurrentThreadId());
	return (found != s_queues.end())
		&& std::any_of(found->second.begin(), found->second.end(), [](const sMessage& i_message) { return i_message.message == Messages::Quit; });
}

quellon::Platform::tWindow quellon::Platform::Hooks::FindWindowByClass(const char* const i_className)
{
	// A page holds only this program's windows
	if (const tWindow window = Front::FindWindowOfClassName(i_className))
	{
		return window;
	}
	SetLastError(ErrorCodes::InvalidWindowHandle);
	return nullptr;
}

bool quellon::Platform::Hooks::SetWindowTextWithTimeout(const tWindow i_window, const char* const i_text, const std::uint32_t)
{
	Front::sWindowRecord record;
	if (!Front::FindWindow(i_window, record))
	{
		return false;
	}
	if (record.native.id == Web::CanvasWindowId)
	{
		// Never waits: the page takes it on its own thread
		Web::SetStatusLine((i_text != nullptr) ? i_text : "");
	}
	return true;
}

void quellon::Platform::Hooks::ForgetFoundWindow(const tWindow)
{
	// Found windows are the windows themselves
}

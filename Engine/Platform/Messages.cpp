// The front of the message loop for the backends that keep windows in the process: messages sent
// from other threads run first, a message reaches a live window's procedure on the window's own
// thread, and the queue itself is the backend's (Hooks.h).
#include "Engine/Platform/Hooks.h"

#include <cerrno>

namespace quellon::Platform
{
	namespace
	{
		struct sSentMessage
		{
			tWindow window = nullptr;
			std::uint32_t message = 0;
			std::uintptr_t wParam = 0;
			std::intptr_t lParam = 0;
			std::intptr_t result = 0;
		};

		// Runs on the window's thread; the window may have gone while the message waited
		void RunSentMessage(void* const io_context)
		{
			auto& sent = *static_cast<sSentMessage*>(io_context);
			Front::sWindowRecord record;
			sent.result = Front::FindWindow(sent.window, record) ? record.procedure(sent.window, sent.message, sent.wParam, sent.lParam) : 0;
		}
	}

	bool PeekMessage(sMessage& o_message)
	{
		DispatchSentMessages();
		return Hooks::PeekMessage(o_message);
	}

	void TranslateMessage(const sMessage&)
	{
		// Keys are polled, so there are no character messages to make
	}

	std::intptr_t DispatchMessage(const sMessage& i_message)
	{
		if (!i_message.window)
		{
			return 0;
		}
		Front::sWindowRecord record;
		if (!Front::FindWindow(i_message.window, record))
		{
			return 0;
		}
		// A window's messages are handled on its own thread
		if (record.thread != GetCurrentThreadId())
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return 0;
		}
		return record.procedure(i_message.window, i_message.message, i_message.wParam, i_message.lParam);
	}

	void PostQuitMessage(const std::int32_t i_exitCode)
	{
		Hooks::PostQuitMessage(i_exitCode);
	}

	bool IsQuitPending()
	{
		return Hooks::IsQuitPending();
	}

	std::intptr_t SendMessage(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam, const std::intptr_t i_lParam)
	{
		Front::sWindowRecord record;
		if (!Front::FindWindow(i_window, record))
		{
			return 0;
		}
		if (record.thread == GetCurrentThreadId())
		{
			return record.procedure(i_window, i_message, i_wParam, i_lParam);
		}
		sSentMessage sent{ i_window, i_message, i_wParam, i_lParam, 0 };
		if (!SendToThread(record.thread, &RunSentMessage, &sent))
		{
			// The window's thread has ended, and its windows with it
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return 0;
		}
		return sent.result;
	}

	tWindow FindWindowByClass(const char* const i_className)
	{
		if (!i_className)
		{
			SetLastError(EINVAL);
			return nullptr;
		}
		return Hooks::FindWindowByClass(i_className);
	}

	bool SetWindowTextWithTimeout(const tWindow i_window, const char* const i_text, const std::uint32_t i_timeoutMilliseconds)
	{
		return Hooks::SetWindowTextWithTimeout(i_window, i_text, i_timeoutMilliseconds);
	}

	void ForgetFoundWindow(const tWindow i_window)
	{
		Hooks::ForgetFoundWindow(i_window);
	}
}

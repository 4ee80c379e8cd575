// The message loop: messages sent from other threads, then this thread's posted quit, then the X
// events of the windows on this thread's connection, translated into window messages.
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/X11/WindowRegistry.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <optional>

namespace quellon::Platform::X11
{
	namespace
	{
		thread_local std::optional<std::int32_t> t_quitCode;

		// Only the close box becomes a message; everything else the X server reports about a
		// window (mapping, sizes, exposure) is read by the calls that need it
		bool TranslateEvent(Display* const i_display, const XEvent& i_event, sMessage& o_message)
		{
			if (i_event.type != ClientMessage)
			{
				return false;
			}
			const XClientMessageEvent& message = i_event.xclient;
			if ((message.message_type != GetAtom(i_display, "WM_PROTOCOLS")) || (message.format != 32)
				|| (static_cast<Atom>(message.data.l[0]) != GetAtom(i_display, "WM_DELETE_WINDOW")))
			{
				return false;
			}
			const tWindow window = FindWindowByNative(i_display, message.window);
			if (!window)
			{
				return false;
			}
			o_message = sMessage{ window, Messages::Close, 0, 0 };
			return true;
		}

		struct sSentMessage
		{
			tWindow window = nullptr;
			std::uint32_t message = 0;
			std::uintptr_t wParam = 0;
			std::intptr_t lParam = 0;
			std::intptr_t result = 0;
		};

		void RunSentMessage(void* const i_context)
		{
			auto& sent = *static_cast<sSentMessage*>(i_context);
			// The window may have gone while the message waited
			sWindowInfo info;
			sent.result = FindWindow(sent.window, info) ? info.procedure(sent.window, sent.message, sent.wParam, sent.lParam) : 0;
		}
	}
}

namespace quellon::Platform
{
	bool PeekMessage(sMessage& o_message)
	{
		DispatchSentMessages();
		if (X11::t_quitCode)
		{
			o_message = sMessage{ nullptr, Messages::Quit, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(*X11::t_quitCode)), 0 };
			X11::t_quitCode.reset();
			return true;
		}
		// A thread that never opened a connection has no windows and so no window events
		Display* const display = X11::GetThreadDisplayIfOpen();
		if (!display || !X11::ThreadDisplayHasWindows())
		{
			return false;
		}
		// A request to end from outside closes the main window, as a click on its close box would
		if (EndRequests::TakeRequest())
		{
			if (const tWindow window = X11::FindMainWindowOfThread(GetCurrentThreadId()))
			{
				o_message = sMessage{ window, Messages::Close, 0, 0 };
				return true;
			}
		}
		while (XPending(display) > 0)
		{
			XEvent event{};
			XNextEvent(display, &event);
			if (X11::TranslateEvent(display, event, o_message))
			{
				return true;
			}
		}
		return false;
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
		X11::sWindowInfo info;
		if (!X11::FindWindow(i_message.window, info))
		{
			return 0;
		}
		// A window's messages are handled on its own thread
		if (info.thread != GetCurrentThreadId())
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return 0;
		}
		return info.procedure(i_message.window, i_message.message, i_message.wParam, i_message.lParam);
	}

	void PostQuitMessage(const std::int32_t i_exitCode)
	{
		X11::t_quitCode = i_exitCode;
	}

	bool IsQuitPending()
	{
		return X11::t_quitCode.has_value();
	}

	std::intptr_t SendMessage(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam, const std::intptr_t i_lParam)
	{
		X11::sWindowInfo info;
		if (!X11::FindWindow(i_window, info))
		{
			return 0;
		}
		if (info.thread == GetCurrentThreadId())
		{
			return info.procedure(i_window, i_message, i_wParam, i_lParam);
		}
		X11::sSentMessage sent{ i_window, i_message, i_wParam, i_lParam, 0 };
		if (!SendToThread(info.thread, &X11::RunSentMessage, &sent))
		{
			// The window's thread has ended, and its windows with it
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return 0;
		}
		return sent.result;
	}
}

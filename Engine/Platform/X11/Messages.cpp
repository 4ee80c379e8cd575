// The X11 hooks of the message loop (Engine/Platform/Hooks.h): after the messages sent from other
// threads, this thread's posted quit, then the X events of the windows on this thread's connection,
// translated into window messages.
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Hooks.h"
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
			const tWindow window = Front::FindWindowByNative(FromNative(i_display, message.window));
			if (!window)
			{
				return false;
			}
			o_message = sMessage{ window, Messages::Close, 0, 0 };
			return true;
		}
	}
}

namespace quellon::Platform::Hooks
{
	bool PeekMessage(sMessage& o_message)
	{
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
			if (const tWindow window = Front::FindMainWindowOfThread(GetCurrentThreadId()))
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

	void PostQuitMessage(const std::int32_t i_exitCode)
	{
		X11::t_quitCode = i_exitCode;
	}

	bool IsQuitPending()
	{
		return X11::t_quitCode.has_value();
	}
}

// Display connections: one per thread, so no two threads ever share an Xlib connection by accident
// (Xlib is still set up for threads first, because the main display is also used by the renderer's
// GLX calls). X protocol errors are recorded for the thread that caused them instead of ending the
// process.
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <unistd.h>

namespace quellon::Platform::X11
{
	namespace
	{
		struct sErrorState
		{
			int trapDepth = 0;
			unsigned char firstError = 0;
		};
		thread_local sErrorState t_errors;

		int RecordError(Display*, XErrorEvent* i_event)
		{
			// Errors outside a trap are dropped: the request that caused them reports its own failure
			if ((t_errors.trapDepth > 0) && (t_errors.firstError == 0))
			{
				t_errors.firstError = i_event->error_code;
			}
			return 0;
		}

		// Xlib ends the process when this returns, from the middle of whatever the thread was doing,
		// so it never returns: the program's handler has its say, and the process ends at once
		int EndAfterLostConnection(Display*)
		{
			// errno says nothing reliable here (often an EAGAIN left over from a read that found
			// nothing): the connection is gone, whatever ended it
			const std::uint32_t code = ErrorCodes::DisplayConnectionClosed;
			// Both threads' connections may fail at once; the first to get here ends the process
			static std::atomic_flag s_isEnding = ATOMIC_FLAG_INIT;
			if (!s_isEnding.test_and_set())
			{
				// A SIGTERM or SIGHUP that comes now is part of this ending
				BeginEnding();
				if (const tDisplayLostHandler handler = EndRequests::GetDisplayLostHandler())
				{
					handler(code);
				}
				EndProcessNow(1);
			}
			while (true)
			{
				pause();
			}
		}

		std::once_flag s_xlibSetUp;
		void SetUpXlib()
		{
			std::call_once(s_xlibSetUp, []
				{
					XInitThreads();
					XSetErrorHandler(&RecordError);
					XSetIOErrorHandler(&EndAfterLostConnection);
				});
		}

		std::atomic<Display*> s_mainDisplay{ nullptr };

		struct sThreadConnection
		{
			Display* display = nullptr;
			bool keepOpen = false;

			sThreadConnection() = default;
			sThreadConnection(const sThreadConnection&) = delete;
			sThreadConnection& operator=(const sThreadConnection&) = delete;
			~sThreadConnection()
			{
				if (display && !keepOpen)
				{
					ForgetDisplay(display);
					XCloseDisplay(display);
				}
			}
		};
		thread_local sThreadConnection t_connection;

		std::mutex s_atomMutex;
		std::map<std::pair<Display*, std::string>, Atom> s_atoms;
	}

	Display* GetMainDisplay()
	{
		return s_mainDisplay.load(std::memory_order_acquire);
	}

	Display* GetThreadDisplay()
	{
		if (!t_connection.display)
		{
			t_connection.display = OpenDisplay();
			if (!t_connection.display)
			{
				SetLastError(ErrorCodes::NoDisplay);
				return nullptr;
			}
		}
		return t_connection.display;
	}

	Display* OpenDisplay()
	{
		SetUpXlib();
		return XOpenDisplay(nullptr);
	}

	void ForgetDisplay(Display* const i_display)
	{
		std::lock_guard lock(s_atomMutex);
		for (auto entry = s_atoms.begin(); entry != s_atoms.end();)
		{
			entry = (entry->first.first == i_display) ? s_atoms.erase(entry) : std::next(entry);
		}
	}

	Display* GetThreadDisplayIfOpen()
	{
		return t_connection.display;
	}

	bool ThreadDisplayHasWindows()
	{
		return t_connection.keepOpen;
	}

	void KeepThreadDisplayOpen(Display* const i_display)
	{
		if (t_connection.display == i_display)
		{
			t_connection.keepOpen = true;
		}
		Display* expected = nullptr;
		s_mainDisplay.compare_exchange_strong(expected, i_display, std::memory_order_acq_rel);
	}

	cErrorTrap::cErrorTrap(Display* const i_display, const bool i_sync)
		: m_display(i_display), m_sync(i_sync), m_outerError(t_errors.firstError), m_outerDepth(t_errors.trapDepth)
	{
		SetUpXlib();
		// Errors of earlier requests belong to whoever made them
		if (m_display && m_sync)
		{
			XSync(m_display, False);
		}
		t_errors.firstError = 0;
		t_errors.trapDepth = m_outerDepth + 1;
	}

	cErrorTrap::~cErrorTrap()
	{
		if (!m_finished)
		{
			Finish();
		}
	}

	unsigned char cErrorTrap::Finish()
	{
		if (m_display && m_sync && !m_finished)
		{
			XSync(m_display, False);
		}
		const unsigned char error = t_errors.firstError;
		if (!m_finished)
		{
			m_finished = true;
			t_errors.trapDepth = m_outerDepth;
			t_errors.firstError = (m_outerError != 0) ? m_outerError : error;
		}
		return error;
	}

	unsigned char cErrorTrap::Peek() const
	{
		return t_errors.firstError;
	}

	Atom GetAtom(Display* const i_display, const char* const i_name)
	{
		std::lock_guard lock(s_atomMutex);
		auto key = std::make_pair(i_display, std::string(i_name));
		if (const auto found = s_atoms.find(key); found != s_atoms.end())
		{
			return found->second;
		}
		const Atom atom = XInternAtom(i_display, i_name, False);
		if (atom != None)
		{
			s_atoms.emplace(std::move(key), atom);
		}
		return atom;
	}

	void SetTitleProperties(Display* const i_display, const ::Window i_window, const char* const i_utf8Title)
	{
		const char* const title = i_utf8Title ? i_utf8Title : "";
		const auto length = static_cast<int>(std::strlen(title));
		const Atom utf8String = GetAtom(i_display, "UTF8_STRING");
		XChangeProperty(i_display, i_window, GetAtom(i_display, "_NET_WM_NAME"), utf8String, 8, PropModeReplace,
			reinterpret_cast<const unsigned char*>(title), length);
		// WM_NAME for window managers without EWMH: STRING where Latin-1 suffices, else compound text
		XTextProperty property{};
		char* list[] = { const_cast<char*>(title) };
		if (Xutf8TextListToTextProperty(i_display, list, 1, XStdICCTextStyle, &property) == Success)
		{
			XSetWMName(i_display, i_window, &property);
			XFree(property.value);
		}
		else
		{
			XChangeProperty(i_display, i_window, XA_WM_NAME, utf8String, 8, PropModeReplace,
				reinterpret_cast<const unsigned char*>(title), length);
		}
	}
}

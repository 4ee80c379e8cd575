// Every key going down or up, for the whole display: XInput 2's raw key events, selected on the root
// window, reach this reader whatever window has the focus and however briefly the key was down. The
// reader has a connection and a thread of its own, so a busy or blocked loop never delays them, and
// it stamps each event with the engine's counter as it arrives.
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/X11/KeyboardInternal.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/extensions/XInput2.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace quellon::Platform::X11
{
	namespace
	{
		std::array<std::atomic<bool>, 256> s_wentDown{};

		class cKeyEventReader
		{
		public:
			// Opens the connection, selects the events and starts the thread; the events are
			// selected before this returns, so a key pressed after it is never missed
			bool Start()
			{
				// The backend's error handlers and Xlib's thread set-up come with the first connection
				if (!GetThreadDisplay())
				{
					m_why = "no X display could be opened for the key events";
					return false;
				}
				m_display = XOpenDisplay(nullptr);
				if (!m_display)
				{
					m_why = "no X display could be opened for the key events";
					return false;
				}
				int opcode = 0, firstEvent = 0, firstError = 0;
				int major = 2, minor = 0;
				if (!XQueryExtension(m_display, "XInputExtension", &opcode, &firstEvent, &firstError) || (XIQueryVersion(m_display, &major, &minor) != Success)
					|| (major < 2))
				{
					m_why = "the X server has no XInput 2 extension";
					Close();
					return false;
				}
				m_opcode = opcode;
				BuildKeyCodeTable();

				std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> maskBits{};
				XISetMask(maskBits.data(), XI_RawKeyPress);
				XISetMask(maskBits.data(), XI_RawKeyRelease);
				XIEventMask mask{};
				// The master keyboard's raw events: a key of any keyboard (XTEST's too), once
				mask.deviceid = XIAllMasterDevices;
				mask.mask_len = static_cast<int>(maskBits.size());
				mask.mask = maskBits.data();
				cErrorTrap trap(m_display);
				XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
				if (trap.Finish() != Success)
				{
					m_why = "the X server refused to send raw key events";
					Close();
					return false;
				}
				if (pipe(m_wakePipe) != 0)
				{
					m_why = "no pipe could be made to end the reader of key events";
					Close();
					return false;
				}
				m_thread = std::thread([this] { Read(); });
				return true;
			}

			const char* GetWhy() const { return m_why; }

			~cKeyEventReader()
			{
				if (m_thread.joinable())
				{
					const char wake = 0;
					while ((write(m_wakePipe[1], &wake, 1) < 0) && (errno == EINTR))
					{
					}
					m_thread.join();
				}
				Close();
			}

		private:
			void BuildKeyCodeTable()
			{
				for (std::int32_t virtualKey = 1; virtualKey < 256; ++virtualKey)
				{
					for (const KeySym keySym : GetKeySyms(virtualKey))
					{
						const KeyCode keyCode = (keySym != NoSymbol) ? XKeysymToKeycode(m_display, keySym) : 0;
						// The first code that names a key keeps it (Return before the pad's Enter)
						if ((keyCode != 0) && (m_virtualKeys[keyCode] == 0))
						{
							m_virtualKeys[keyCode] = static_cast<std::uint8_t>(virtualKey);
						}
					}
				}
			}

			void Read()
			{
				const int connection = ConnectionNumber(m_display);
				while (true)
				{
					while (XPending(m_display) > 0)
					{
						XEvent event{};
						XNextEvent(m_display, &event);
						Handle(event);
					}
					pollfd waits[2] = { { connection, POLLIN, 0 }, { m_wakePipe[0], POLLIN, 0 } };
					const int ready = poll(waits, 2, -1);
					if ((ready < 0) && (errno != EINTR))
					{
						return;
					}
					if ((waits[1].revents != 0) || ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0))
					{
						return;
					}
				}
			}

			void Handle(XEvent& io_event)
			{
				XGenericEventCookie& cookie = io_event.xcookie;
				if ((cookie.type != GenericEvent) || (cookie.extension != m_opcode) || !XGetEventData(m_display, &cookie))
				{
					return;
				}
				if ((cookie.evtype == XI_RawKeyPress) || (cookie.evtype == XI_RawKeyRelease))
				{
					std::uint64_t ticks = 0;
					QueryPerformanceCounter(ticks);
					const auto* const raw = static_cast<const XIRawEvent*>(cookie.data);
					const bool isDown = (cookie.evtype == XI_RawKeyPress);
					const int keyCode = raw->detail;
					if ((keyCode > 0) && (keyCode < 256))
					{
						// A held key's repeats are no new transitions
						bool& wasDown = m_isDown[static_cast<std::size_t>(keyCode)];
						const std::uint8_t virtualKey = m_virtualKeys[static_cast<std::size_t>(keyCode)];
						if ((virtualKey != 0) && (isDown != wasDown))
						{
							if (isDown)
							{
								s_wentDown[virtualKey].store(true);
							}
							sInputTransition transition;
							transition.ticks = ticks;
							transition.code = virtualKey;
							transition.isDown = isDown;
							PushInputTransition(transition);
						}
						wasDown = isDown;
					}
				}
				XFreeEventData(m_display, &cookie);
			}

			void Close()
			{
				if (m_display)
				{
					XCloseDisplay(m_display);
					m_display = nullptr;
				}
				for (int& end : m_wakePipe)
				{
					if (end >= 0)
					{
						close(end);
						end = -1;
					}
				}
			}

			Display* m_display = nullptr;
			int m_opcode = 0;
			int m_wakePipe[2] = { -1, -1 };
			std::thread m_thread;
			const char* m_why = "";
			std::array<std::uint8_t, 256> m_virtualKeys{};
			// The reader thread's own
			std::array<bool, 256> m_isDown{};
		};

		std::once_flag s_started;
		std::atomic<bool> s_isReading{ false };
		const char* s_why = "";
		// Destroyed at the process's end, which ends the thread and closes its connection
		cKeyEventReader s_reader;
	}

	bool IsReadingKeyEvents()
	{
		return s_isReading.load();
	}

	bool TakeWentDown(const std::int32_t i_virtualKey)
	{
		return (i_virtualKey > 0) && (i_virtualKey < 256) && s_wentDown[static_cast<std::size_t>(i_virtualKey)].exchange(false);
	}

	void NoteWentDown(const std::int32_t i_virtualKey)
	{
		if ((i_virtualKey > 0) && (i_virtualKey < 256))
		{
			s_wentDown[static_cast<std::size_t>(i_virtualKey)].store(true);
		}
	}
}

bool quellon::Platform::StartKeyTransitions(const char** const o_why)
{
	std::call_once(X11::s_started, []
		{
			const bool isStarted = X11::s_reader.Start();
			X11::s_why = X11::s_reader.GetWhy();
			X11::s_isReading.store(isStarted);
		});
	if (o_why)
	{
		*o_why = X11::s_why;
	}
	return X11::s_isReading.load();
}

// The keyboard state of the whole system: XQueryKeymap on the calling thread's own connection, with
// the Windows virtual-key codes mapped to keysyms and, once per connection, to key codes. Each query
// is a round trip to the server, so a thread that polls many keys reads the keymap once into a
// snapshot of its own and answers from that. Bit 0 comes from the key events (KeyTransitions.cpp).
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/X11/KeyboardInternal.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/keysym.h>

#include <array>
#include <cerrno>

namespace quellon::Platform::X11
{
	tKeySyms GetKeySyms(const std::int32_t i_virtualKey)
	{
		if ((i_virtualKey >= '0') && (i_virtualKey <= '9'))
		{
			return { static_cast<KeySym>(XK_0 + (i_virtualKey - '0')), NoSymbol };
		}
		if ((i_virtualKey >= 'A') && (i_virtualKey <= 'Z'))
		{
			return { static_cast<KeySym>(XK_a + (i_virtualKey - 'A')), NoSymbol };
		}
		if ((i_virtualKey >= VirtualKeys::F1) && (i_virtualKey <= VirtualKeys::F12))
		{
			return { static_cast<KeySym>(XK_F1 + (i_virtualKey - VirtualKeys::F1)), NoSymbol };
		}
		if ((i_virtualKey >= VirtualKeys::Numpad0) && (i_virtualKey <= VirtualKeys::Numpad9))
		{
			return { static_cast<KeySym>(XK_KP_0 + (i_virtualKey - VirtualKeys::Numpad0)), NoSymbol };
		}
		switch (i_virtualKey)
		{
		case VirtualKeys::Back: return { XK_BackSpace, NoSymbol };
		case VirtualKeys::Tab: return { XK_Tab, XK_ISO_Left_Tab };
		case VirtualKeys::Return: return { XK_Return, XK_KP_Enter };
		case VirtualKeys::Shift: return { XK_Shift_L, XK_Shift_R };
		case VirtualKeys::Control: return { XK_Control_L, XK_Control_R };
		case VirtualKeys::Alt: return { XK_Alt_L, XK_Alt_R };
		case VirtualKeys::Escape: return { XK_Escape, NoSymbol };
		case VirtualKeys::Space: return { XK_space, NoSymbol };
		case VirtualKeys::PageUp: return { XK_Prior, NoSymbol };
		case VirtualKeys::PageDown: return { XK_Next, NoSymbol };
		case VirtualKeys::End: return { XK_End, NoSymbol };
		case VirtualKeys::Home: return { XK_Home, NoSymbol };
		case VirtualKeys::Left: return { XK_Left, NoSymbol };
		case VirtualKeys::Up: return { XK_Up, NoSymbol };
		case VirtualKeys::Right: return { XK_Right, NoSymbol };
		case VirtualKeys::Down: return { XK_Down, NoSymbol };
		case VirtualKeys::Insert: return { XK_Insert, NoSymbol };
		case VirtualKeys::Delete: return { XK_Delete, NoSymbol };
		default: return { NoSymbol, NoSymbol };
		}
	}

	namespace
	{
		struct sKeyCodeCache
		{
			Display* display = nullptr;
			std::array<bool, 256> isResolved{};
			std::array<std::array<KeyCode, MaxKeySymsPerKey>, 256> keyCodes{};
		};
		thread_local sKeyCodeCache t_keyCodes;

		struct sKeymapSnapshot
		{
			// The connection it was read on; null until the thread reads the keyboard
			Display* display = nullptr;
			char keys[32] = {};
		};
		thread_local sKeymapSnapshot t_snapshot;
		// The snapshot before it, for the changes that the polling queues when there are no key events
		thread_local sKeymapSnapshot t_previousSnapshot;

		const std::array<KeyCode, MaxKeySymsPerKey>& GetKeyCodes(Display* const i_display, const std::int32_t i_virtualKey)
		{
			sKeyCodeCache& cache = t_keyCodes;
			if (cache.display != i_display)
			{
				cache = sKeyCodeCache{};
				cache.display = i_display;
			}
			const auto index = static_cast<std::size_t>(i_virtualKey);
			if (!cache.isResolved[index])
			{
				const tKeySyms keySyms = GetKeySyms(i_virtualKey);
				for (std::size_t i = 0; i < keySyms.size(); ++i)
				{
					cache.keyCodes[index][i] = (keySyms[i] != NoSymbol) ? XKeysymToKeycode(i_display, keySyms[i]) : 0;
				}
				cache.isResolved[index] = true;
			}
			return cache.keyCodes[index];
		}

		bool IsDownIn(const char* const i_keys, const std::array<KeyCode, MaxKeySymsPerKey>& i_keyCodes)
		{
			for (const KeyCode keyCode : i_keyCodes)
			{
				if ((keyCode != 0) && ((static_cast<unsigned char>(i_keys[keyCode / 8]) >> (keyCode % 8)) & 1u))
				{
					return true;
				}
			}
			return false;
		}

		// Without key events, the changes between two readings stand in for them
		void QueueChangesSincePreviousReading(Display* const i_display)
		{
			const sKeymapSnapshot& previous = t_previousSnapshot;
			const sKeymapSnapshot& current = t_snapshot;
			if (previous.display != current.display)
			{
				return;
			}
			std::uint64_t ticks = 0;
			QueryPerformanceCounter(ticks);
			for (std::int32_t virtualKey = 1; virtualKey < 256; ++virtualKey)
			{
				if (GetKeySyms(virtualKey)[0] == NoSymbol)
				{
					continue;
				}
				const auto& keyCodes = GetKeyCodes(i_display, virtualKey);
				const bool wasDown = IsDownIn(previous.keys, keyCodes);
				const bool isDown = IsDownIn(current.keys, keyCodes);
				if (wasDown != isDown)
				{
					if (isDown)
					{
						NoteWentDown(virtualKey);
					}
					sInputTransition transition;
					transition.ticks = ticks;
					transition.code = virtualKey;
					transition.isDown = isDown;
					PushInputTransition(transition);
				}
			}
		}
	}
}

namespace quellon::Platform
{
	std::uint16_t GetAsyncKeyState(const std::int32_t i_virtualKey)
	{
		if ((i_virtualKey <= 0) || (i_virtualKey > 0xFF))
		{
			SetLastError(EINVAL);
			return 0;
		}
		StartKeyTransitions();
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return 0;
		}
		const auto& keyCodes = X11::GetKeyCodes(display, i_virtualKey);
		char liveKeys[32] = {};
		const char* keys = liveKeys;
		if (X11::t_snapshot.display == display)
		{
			keys = X11::t_snapshot.keys;
		}
		else
		{
			XQueryKeymap(display, liveKeys);
		}
		std::uint16_t state = X11::IsDownIn(keys, keyCodes) ? 0x8000 : 0;
		if (X11::TakeWentDown(i_virtualKey))
		{
			state |= 0x0001;
		}
		return state;
	}

	void ReadKeyboardState()
	{
		const bool isReadingEvents = StartKeyTransitions();
		X11::sKeymapSnapshot& snapshot = X11::t_snapshot;
		X11::t_previousSnapshot = snapshot;
		Display* const display = X11::GetThreadDisplay();
		snapshot.display = display;
		if (display)
		{
			XQueryKeymap(display, snapshot.keys);
			if (!isReadingEvents)
			{
				X11::QueueChangesSincePreviousReading(display);
			}
		}
	}

	bool HasKeyboardFocus(const tWindow i_window)
	{
		const ::Window window = X11::GetNativeWindow(i_window);
		Display* const display = X11::GetThreadDisplay();
		if ((window == 0) || !display)
		{
			return false;
		}
		// The focus on a window inside it counts too; a focus that follows the pointer (PointerRoot)
		// is nobody's in particular and doesn't
		X11::cErrorTrap trap(display);
		::Window focus = 0;
		int revertTo = 0;
		XGetInputFocus(display, &focus, &revertTo);
		while ((focus != None) && (focus != PointerRoot) && (focus != window))
		{
			::Window root = 0, parent = 0;
			::Window* children = nullptr;
			unsigned int childCount = 0;
			if (!XQueryTree(display, focus, &root, &parent, &children, &childCount))
			{
				focus = None;
				break;
			}
			if (children)
			{
				XFree(children);
			}
			focus = (parent == root) ? None : parent;
		}
		return (trap.Finish() == Success) && (focus == window);
	}
}


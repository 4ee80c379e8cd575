// The keyboard state of the whole system: XQueryKeymap on the calling thread's own connection, with
// the Windows virtual-key codes mapped to keysyms and, once per connection, to key codes. Each query
// is a round trip to the server, so a thread that polls many keys reads the keymap once into a
// snapshot of its own and answers from that.
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/keysym.h>

#include <array>
#include <cerrno>

namespace quellon::Platform::X11
{
	namespace
	{
		constexpr std::size_t MaxKeySymsPerKey = 2;
		using tKeySyms = std::array<KeySym, MaxKeySymsPerKey>;

		// The keys a virtual-key code stands for (NoSymbol where there are fewer)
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
			if ((i_virtualKey >= 0x70) && (i_virtualKey <= 0x7B))    // F1 to F12
			{
				return { static_cast<KeySym>(XK_F1 + (i_virtualKey - 0x70)), NoSymbol };
			}
			switch (i_virtualKey)
			{
			case VirtualKeys::Back: return { XK_BackSpace, NoSymbol };
			case 0x09: return { XK_Tab, NoSymbol };
			case VirtualKeys::Return: return { XK_Return, XK_KP_Enter };
			case 0x10: return { XK_Shift_L, XK_Shift_R };
			case 0x11: return { XK_Control_L, XK_Control_R };
			case 0x12: return { XK_Alt_L, XK_Alt_R };
			case VirtualKeys::Escape: return { XK_Escape, NoSymbol };
			case VirtualKeys::Space: return { XK_space, NoSymbol };
			case 0x25: return { XK_Left, NoSymbol };
			case 0x26: return { XK_Up, NoSymbol };
			case 0x27: return { XK_Right, NoSymbol };
			case 0x28: return { XK_Down, NoSymbol };
			default: return { NoSymbol, NoSymbol };
			}
		}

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
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return 0;
		}
		X11::sKeyCodeCache& cache = X11::t_keyCodes;
		if (cache.display != display)
		{
			cache = X11::sKeyCodeCache{};
			cache.display = display;
		}
		const auto index = static_cast<std::size_t>(i_virtualKey);
		if (!cache.isResolved[index])
		{
			const X11::tKeySyms keySyms = X11::GetKeySyms(i_virtualKey);
			for (std::size_t i = 0; i < keySyms.size(); ++i)
			{
				cache.keyCodes[index][i] = (keySyms[i] != NoSymbol) ? XKeysymToKeycode(display, keySyms[i]) : 0;
			}
			cache.isResolved[index] = true;
		}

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
		for (const KeyCode keyCode : cache.keyCodes[index])
		{
			if ((keyCode != 0) && ((static_cast<unsigned char>(keys[keyCode / 8]) >> (keyCode % 8)) & 1u))
			{
				return 0x8000;
			}
		}
		return 0;
	}

	void ReadKeyboardState()
	{
		X11::sKeymapSnapshot& snapshot = X11::t_snapshot;
		Display* const display = X11::GetThreadDisplay();
		snapshot.display = display;
		if (display)
		{
			XQueryKeymap(display, snapshot.keys);
		}
	}
}

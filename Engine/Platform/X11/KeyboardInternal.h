#pragma once

// Shared by the X11 keyboard's polling (Keyboard.cpp) and its reader of key events (KeyTransitions.cpp)
#include <X11/Xlib.h>

#include <array>
#include <cstdint>

namespace quellon::Platform::X11
{
	inline constexpr std::size_t MaxKeySymsPerKey = 2;
	using tKeySyms = std::array<KeySym, MaxKeySymsPerKey>;

	// The keys a Windows virtual-key code stands for (NoSymbol where there are fewer)
	tKeySyms GetKeySyms(std::int32_t i_virtualKey);

	// Whether the reader of key events runs (StartKeyTransitions succeeded)
	bool IsReadingKeyEvents();
	// Whether the key went down since the previous call for it, from the reader's events; clears it
	bool TakeWentDown(std::int32_t i_virtualKey);
	// The polling's own: a key seen going down between two readings when there are no key events
	void NoteWentDown(std::int32_t i_virtualKey);
}

#pragma once

#include <string>

namespace quellon::GameTests
{
	// The status line (the window's title) as the game should show it, written out in full here so
	// that a change to the game's own text shows up in the tests
	inline std::string Status(const char* i_mode, const char* i_enter, const char* i_expiry, const char* i_runMode)
	{
		return std::string("Input Buffering  |  Mode: ") + i_mode
			+ "  (1 Free, 2 Attacking, 3 In the air)  |  J Light, K Heavy, L Dodge, Space Jump  |  Enter: " + i_enter
			+ "   Backspace: clear   E: expiry " + i_expiry + "   T: " + i_runMode;
	}
}

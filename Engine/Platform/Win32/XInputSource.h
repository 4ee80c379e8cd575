#pragma once

// Where the Win32 pad reader gets its states: XInputGetState from the first XInput DLL there is, or
// a function a test puts in its place (same calling convention, same state layout)
#include <cstdint>

namespace quellon::Platform::Win32
{
	// XINPUT_STATE's layout
	struct sXInputState
	{
		std::uint32_t packetNumber;
		std::uint16_t buttons;
		std::uint8_t leftTrigger;
		std::uint8_t rightTrigger;
		std::int16_t thumbLX, thumbLY, thumbRX, thumbRY;
	};
	using tXInputGetState = std::uint32_t(__stdcall*)(std::uint32_t i_userIndex, sXInputState* o_state);

	// Before StartPadReader; null gives the system's XInput back
	void SetXInputGetStateForTests(tXInputGetState i_getState);
	// How many rounds over the four controllers the reader made since it started
	std::uint64_t GetPadPollCount();
}

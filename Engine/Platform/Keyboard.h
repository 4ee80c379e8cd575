#pragma once

#include <cstdint>

namespace quellon::Platform
{
	// The keyboard state of the whole system for a Windows virtual-key code: bit 15 (0x8000) is
	// set while the key is down. Callable from any thread (each thread uses its own connection).
	std::uint16_t GetAsyncKeyState(std::int32_t i_virtualKey);

	// Reads the whole keyboard once for the GetAsyncKeyState calls that follow on this thread: they
	// answer from that reading until the thread reads again, so a poll of many keys costs one reading.
	// On a thread that never read, GetAsyncKeyState asks the system on every call.
	void ReadKeyboardState();

	namespace VirtualKeys
	{
		inline constexpr std::int32_t Back = 0x08;
		inline constexpr std::int32_t Return = 0x0D;
		inline constexpr std::int32_t Escape = 0x1B;
		inline constexpr std::int32_t Space = 0x20;
		inline constexpr std::int32_t F5 = 0x74;
	}
}

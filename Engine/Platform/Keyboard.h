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
		// The digits of the main keyboard (not the number pad) and the letters, as their characters
		inline constexpr std::int32_t Key0 = 0x30;
		inline constexpr std::int32_t Key1 = 0x31;
		inline constexpr std::int32_t Key2 = 0x32;
		inline constexpr std::int32_t Key3 = 0x33;
		inline constexpr std::int32_t Key4 = 0x34;
		inline constexpr std::int32_t Key5 = 0x35;
		inline constexpr std::int32_t Key6 = 0x36;
		inline constexpr std::int32_t Key7 = 0x37;
		inline constexpr std::int32_t Key8 = 0x38;
		inline constexpr std::int32_t Key9 = 0x39;
		inline constexpr std::int32_t KeyA = 0x41;
		inline constexpr std::int32_t KeyB = 0x42;
		inline constexpr std::int32_t KeyC = 0x43;
		inline constexpr std::int32_t KeyD = 0x44;
		inline constexpr std::int32_t KeyE = 0x45;
		inline constexpr std::int32_t KeyF = 0x46;
		inline constexpr std::int32_t KeyG = 0x47;
		inline constexpr std::int32_t KeyH = 0x48;
		inline constexpr std::int32_t KeyI = 0x49;
		inline constexpr std::int32_t KeyJ = 0x4A;
		inline constexpr std::int32_t KeyK = 0x4B;
		inline constexpr std::int32_t KeyL = 0x4C;
		inline constexpr std::int32_t KeyM = 0x4D;
		inline constexpr std::int32_t KeyN = 0x4E;
		inline constexpr std::int32_t KeyO = 0x4F;
		inline constexpr std::int32_t KeyP = 0x50;
		inline constexpr std::int32_t KeyQ = 0x51;
		inline constexpr std::int32_t KeyR = 0x52;
		inline constexpr std::int32_t KeyS = 0x53;
		inline constexpr std::int32_t KeyT = 0x54;
		inline constexpr std::int32_t KeyU = 0x55;
		inline constexpr std::int32_t KeyV = 0x56;
		inline constexpr std::int32_t KeyW = 0x57;
		inline constexpr std::int32_t KeyX = 0x58;
		inline constexpr std::int32_t KeyY = 0x59;
		inline constexpr std::int32_t KeyZ = 0x5A;
	}
}

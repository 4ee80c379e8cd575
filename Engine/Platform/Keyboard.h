#pragma once

#include "Engine/Platform/Types.h"

#include <cstddef>
#include <cstdint>

namespace quellon::Platform
{
	// The keyboard state of the whole system for a Windows virtual-key code: bit 15 (0x8000) is
	// set while the key is down, bit 0 (0x0001) when the key went down since the previous call for
	// that key (in the process, on any thread). Callable from any thread (each thread uses its own
	// connection).
	std::uint16_t GetAsyncKeyState(std::int32_t i_virtualKey);

	// Reads the whole keyboard once for the GetAsyncKeyState calls that follow on this thread: they
	// answer from that reading until the thread reads again, so a poll of many keys costs one reading.
	// On a thread that never read, GetAsyncKeyState asks the system on every call.
	void ReadKeyboardState();

	// Starts reading every key going down or up, for the whole system, into the queue of
	// InputTransitions.h, on a thread of the backend's own; once per process, later calls only say
	// how it went (GetAsyncKeyState and ReadKeyboardState start it too). False, with a sentence
	// that says why in o_why when it isn't null, when the system offers no such reading: then
	// ReadKeyboardState queues the changes that it sees between two readings instead, and a key
	// that goes down and up between them is missed.
	bool StartKeyTransitions(const char** o_why = nullptr);

	// Whether the window has the keyboard focus now (false for null or a window that is gone)
	bool HasKeyboardFocus(tWindow i_window);

	// Every key that went down or up since the previous Read, per key, for an application's
	// UpdateFromInput: the taps between two frames count too. It takes the whole queue of
	// InputTransitions.h (a pad's transitions are left out), so one reader per program.
	class cKeyChanges
	{
	public:
		// Takes what the keys did since the previous Read. With a window, the keys count only while
		// it has the keyboard focus: what they did meanwhile is dropped; with null, the whole system's.
		void Read(tWindow i_onlyWhileFocused = nullptr);
		// Since the previous Read
		bool WentDown(std::int32_t i_virtualKey) const { return GetDownCount(i_virtualKey) > 0; }
		bool WentUp(std::int32_t i_virtualKey) const { return GetUpCount(i_virtualKey) > 0; }
		std::uint32_t GetDownCount(std::int32_t i_virtualKey) const;
		std::uint32_t GetUpCount(std::int32_t i_virtualKey) const;
		// How many transitions were lost for a full queue before the previous Read
		std::size_t GetLostCount() const { return lostCount; }

	private:
		std::uint32_t downCounts[256] = {};
		std::uint32_t upCounts[256] = {};
		std::size_t lostCount = 0;
	};

	namespace VirtualKeys
	{
		inline constexpr std::int32_t Back = 0x08;
		inline constexpr std::int32_t Tab = 0x09;
		inline constexpr std::int32_t Return = 0x0D;
		// Either of the two (left or right)
		inline constexpr std::int32_t Shift = 0x10;
		inline constexpr std::int32_t Control = 0x11;
		inline constexpr std::int32_t Alt = 0x12;
		inline constexpr std::int32_t Escape = 0x1B;
		inline constexpr std::int32_t Space = 0x20;
		inline constexpr std::int32_t PageUp = 0x21;
		inline constexpr std::int32_t PageDown = 0x22;
		inline constexpr std::int32_t End = 0x23;
		inline constexpr std::int32_t Home = 0x24;
		inline constexpr std::int32_t Left = 0x25;
		inline constexpr std::int32_t Up = 0x26;
		inline constexpr std::int32_t Right = 0x27;
		inline constexpr std::int32_t Down = 0x28;
		inline constexpr std::int32_t Insert = 0x2D;
		inline constexpr std::int32_t Delete = 0x2E;
		// The number pad's digits, with Num Lock on
		inline constexpr std::int32_t Numpad0 = 0x60;
		inline constexpr std::int32_t Numpad1 = 0x61;
		inline constexpr std::int32_t Numpad2 = 0x62;
		inline constexpr std::int32_t Numpad3 = 0x63;
		inline constexpr std::int32_t Numpad4 = 0x64;
		inline constexpr std::int32_t Numpad5 = 0x65;
		inline constexpr std::int32_t Numpad6 = 0x66;
		inline constexpr std::int32_t Numpad7 = 0x67;
		inline constexpr std::int32_t Numpad8 = 0x68;
		inline constexpr std::int32_t Numpad9 = 0x69;
		inline constexpr std::int32_t F1 = 0x70;
		inline constexpr std::int32_t F2 = 0x71;
		inline constexpr std::int32_t F3 = 0x72;
		inline constexpr std::int32_t F4 = 0x73;
		inline constexpr std::int32_t F5 = 0x74;
		inline constexpr std::int32_t F6 = 0x75;
		inline constexpr std::int32_t F7 = 0x76;
		inline constexpr std::int32_t F8 = 0x77;
		inline constexpr std::int32_t F9 = 0x78;
		inline constexpr std::int32_t F10 = 0x79;
		inline constexpr std::int32_t F11 = 0x7A;
		inline constexpr std::int32_t F12 = 0x7B;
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

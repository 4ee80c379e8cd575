#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Gamepads and arcade sticks. A reader of the platform's own (a thread) puts every button going
// down or up into the transition queue (InputTransitions.h, device Pad, code = ePadButton) with the
// time it happened, follows pads that are plugged in or pulled out, and keeps the state of each
// button for polls. A pad pulled out while a button is held has that button go up.
namespace quellon::Platform
{
	// The standard gamepad's layout: the face buttons by where they sit, the d-pad as four buttons
	enum class ePadButton : std::int32_t
	{
		South,
		East,
		West,
		North,
		LeftShoulder,
		RightShoulder,
		LeftTrigger,
		RightTrigger,
		Select,
		Start,
		Up,
		Down,
		Left,
		Right,
		LeftStick,
		RightStick,
		Mode,
		Count,
	};
	inline constexpr std::size_t PadButtonCount = static_cast<std::size_t>(ePadButton::Count);

	// The name a binding uses for a button ("south", "leftShoulder", ...); null past the last
	const char* GetPadButtonName(ePadButton i_button);
	// False when the name is none of GetPadButtonName's (the comparison is exact)
	bool FindPadButton(const char* i_name, ePadButton& o_button);

	// Pads are numbered from 0 in the order they came; a pulled pad's number goes to the next one
	inline constexpr std::size_t MaxPadCount = 8;

	// Starts the reader (once per process; a second call while it runs does nothing and succeeds).
	// False, with the last error set, when it can't run at all; a machine without pads is no failure.
	bool StartPadReader();
	// Stops the reader and waits for it; its pads count as pulled out (their held buttons go up)
	void StopPadReader();

	// What happened to the pads, for the log; taken in the order it happened
	struct sPadNotice
	{
		enum class eKind : std::uint8_t
		{
			Connected,
			Disconnected,
			// A device that looks like a pad but can't be opened; reason says why (the system's text)
			CantOpen,
		};
		eKind kind = eKind::Connected;
		std::uint8_t padIndex = 0;
		// The pad's own name, or for CantOpen its name or else its device path
		std::string name;
		std::string reason;
	};
	// Any thread; false when nothing waits
	bool TakePadNotice(sPadNotice& o_notice);

	// Any thread: which pads are connected now (bit i for pad i), and whether a button is held
	std::uint32_t GetConnectedPads();
	bool IsPadButtonDown(std::size_t i_padIndex, ePadButton i_button);
	// False when no pad has the number
	bool GetPadName(std::size_t i_padIndex, std::string& o_name);
}

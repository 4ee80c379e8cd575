#pragma once

#include <cstddef>
#include <cstdint>

// Every key or button going down or up, in the order it happened, as one queue that every backend
// and every input device feeds and the application's loop empties. A poll of states alone loses a
// tap that goes down and up between two polls; the queue does not.
namespace quellon::Platform
{
	enum class eInputDevice : std::uint8_t
	{
		Keyboard,
		Pad,
	};

	struct sInputTransition
	{
		// When it happened, on the counter of Time.h (QueryPerformanceCounter)
		std::uint64_t ticks = 0;
		// Keyboard: the Windows virtual-key code; pad: the button (the pad layer's own numbering)
		std::int32_t code = 0;
		eInputDevice device = eInputDevice::Keyboard;
		// Which pad, for a pad's transition
		std::uint8_t padIndex = 0;
		bool isDown = false;
	};

	// How many transitions wait at most; past that the newest are dropped and counted, so a reader
	// that comes back late still gets the oldest in their order and learns how many it missed
	inline constexpr std::size_t InputTransitionCapacity = 4096;

	// Any thread; never blocks for longer than another push or take takes, never allocates
	void PushInputTransition(const sInputTransition& i_transition);

	// Any thread (the application's loop, in the program). Moves up to i_capacity of the waiting
	// transitions, oldest first, into o_transitions and returns how many; o_droppedCount is how many
	// were dropped for a full queue since the previous take. What doesn't fit waits for the next take.
	std::size_t TakeInputTransitions(sInputTransition* o_transitions, std::size_t i_capacity, std::size_t& o_droppedCount);

	// Forgets every waiting transition and the dropped count (a new reader's start; tests)
	void ClearInputTransitions();
}

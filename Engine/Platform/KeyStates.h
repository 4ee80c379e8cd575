#pragma once

#include <cstdint>

// The keyboard state of a backend whose keys arrive as events in the process (the test backend's,
// the page's): each key down or up, whether it went down since GetAsyncKeyState last asked, and each
// change queued as a transition (InputTransitions.h). Any thread.
namespace quellon::Platform::KeyStates
{
	// Queues the change with the counter's time; setting a key to what it is changes nothing (a
	// held key's repeats). Codes outside 1 to 255 are ignored.
	void Set(std::int32_t i_virtualKey, bool i_isDown);
	// GetAsyncKeyState's answer: bit 15 while down, bit 0 once after the key went down
	std::uint16_t Get(std::int32_t i_virtualKey);
	// Every key held goes up, each with its transition (the keys' events go elsewhere now)
	void ReleaseAll();
	// Every key up, with no transition queued
	void Reset();
}

#pragma once

// The backends' half of Pads.h: what every pad reader reports, kept once for all of them
#include "Engine/Platform/Pads.h"

namespace quellon::Platform::PadState
{
	// A free number for a new pad, or false when MaxPadCount are connected
	bool Connect(const std::string& i_name, std::uint8_t& o_padIndex);
	// Every held button of the pad goes up at i_ticks first
	void Disconnect(std::uint8_t i_padIndex, std::uint64_t i_ticks);
	// Pushes the transition when the button's state changes; a repeat of the same state is dropped
	void SetButton(std::uint8_t i_padIndex, ePadButton i_button, bool i_isDown, std::uint64_t i_ticks);
	void CantOpen(const std::string& i_name, const std::string& i_reason);
	// Forgets every pad and notice without a transition (a test's fresh start)
	void Reset();
}

#pragma once

#include "Game/Rules/ePressFate.h"

#include <cstddef>
#include <cstdint>

namespace quellon
{
	// Hears every press that enters the buffer and how each one leaves it, from the rules themselves:
	// the only account of the removals that no rule line tells (replaced, pushed out, cleared). The
	// rules call it on the thread that drives them; with none set they do no work for it.
	class iPressFateListener
	{
	public:
		// A press of an input of the table was appended to the buffer, as its newest press
		virtual void OnPressBuffered(std::uint8_t i_input) = 0;
		// The press at i_position of the buffer (oldest first, as it stood just before) leaves it.
		// i_detail is the output's reason for an output, what cleared the buffer for a clear, else
		// empty; it lives only during the call.
		virtual void OnPressRemoved(std::size_t i_position, ePressFate i_fate, const char* i_detail) = 0;

	protected:
		~iPressFateListener() = default;
	};
}

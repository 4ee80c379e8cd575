// Pads' state and notices under one mutex: readers change it a few times per press, and the
// application's polls only read it
#include "Engine/Platform/PadState.h"
#include "Engine/Platform/InputTransitions.h"

#include <array>
#include <cstring>
#include <deque>
#include <mutex>

namespace quellon::Platform
{
	namespace
	{
		// Indexed by ePadButton's value, so the order here must follow the enum's; the assertion
		// below checks the number of names, not their order.
		constexpr const char* ButtonNames[] = { "south", "east", "west", "north", "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger", "select",
			"start", "up", "down", "left", "right", "leftStick", "rightStick", "mode" };
		static_assert(std::size(ButtonNames) == PadButtonCount);

		struct sPad
		{
			bool isConnected = false;
			std::string name;
			std::array<bool, PadButtonCount> isDown{};
		};

		// A backlog of notices nobody takes stays bounded
		constexpr std::size_t MaxNoticeCount = 256;

		// The mutex guards both the pads and the notices. It isn't recursive, so nothing called
		// while it is held may come back into a function here that locks it.
		struct sState
		{
			std::mutex mutex;
			std::array<sPad, MaxPadCount> pads;
			std::deque<sPadNotice> notices;
		};

		sState& GetState()
		{
			// Never destroyed: a reader thread may still report while the program's statics are destroyed
			static sState* const state = new sState;
			return *state;
		}

		// The caller holds the mutex. When the queue is full the new notice is dropped and the
		// older ones stay.
		void AddNotice(sState& io_state, sPadNotice&& i_notice)
		{
			if (io_state.notices.size() < MaxNoticeCount)
			{
				io_state.notices.push_back(std::move(i_notice));
			}
		}
	}

	const char* GetPadButtonName(const ePadButton i_button)
	{
		// A negative value turns into a huge index, so the one comparison below rejects it as well
		// as Count and beyond.
		const auto index = static_cast<std::size_t>(i_button);
		return (index < PadButtonCount) ? ButtonNames[index] : nullptr;
	}

	bool FindPadButton(const char* const i_name, ePadButton& o_button)
	{
		// A null name skips the loop and counts as not found; o_button is written only on a match.
		for (std::size_t index = 0; (i_name != nullptr) && (index < PadButtonCount); ++index)
		{
			if (std::strcmp(ButtonNames[index], i_name) == 0)
			{
				o_button = static_cast<ePadButton>(index);
				return true;
			}
		}
		return false;
	}

	bool TakePadNotice(sPadNotice& o_notice)
	{
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		if (state.notices.empty())
		{
			return false;
		}
		o_notice = std::move(state.notices.front());
		state.notices.pop_front();
		return true;
	}

	std::uint32_t GetConnectedPads()
	{
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		std::uint32_t connected = 0;
		for (std::size_t index = 0; index < MaxPadCount; ++index)
		{
			if (state.pads[index].isConnected)
			{
				// With pads 0 and 2 connected the result is 1 | 4 = 5.
				connected |= 1u << index;
			}
		}
		return connected;
	}

	bool IsPadButtonDown(const std::size_t i_padIndex, const ePadButton i_button)
	{
		const auto button = static_cast<std::size_t>(i_button);
		if ((i_padIndex >= MaxPadCount) || (button >= PadButtonCount))
		{
			return false;
		}
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		return state.pads[i_padIndex].isConnected && state.pads[i_padIndex].isDown[button];
	}

	bool GetPadName(const std::size_t i_padIndex, std::string& o_name)
	{
		if (i_padIndex >= MaxPadCount)
		{
			return false;
		}
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		if (!state.pads[i_padIndex].isConnected)
		{
			return false;
		}
		// Copied under the lock, so the caller's string stays valid when the pad's slot is later
		// reused.
		o_name = state.pads[i_padIndex].name;
		return true;
	}

	bool PadState::Connect(const std::string& i_name, std::uint8_t& o_padIndex)
	{
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		// The lowest free slot wins: with pads 0 and 2 connected, a new one becomes pad 1. When
		// all are taken, o_padIndex is left alone and no notice is added.
		for (std::size_t index = 0; index < MaxPadCount; ++index)
		{
			sPad& pad = state.pads[index];
			if (!pad.isConnected)
			{
				// The slot may still hold the name of the pad that had it before, as Disconnect
				// leaves it there.
				pad = sPad{};
				pad.isConnected = true;
				pad.name = i_name;
				o_padIndex = static_cast<std::uint8_t>(index);
				AddNotice(state, sPadNotice{ sPadNotice::eKind::Connected, o_padIndex, i_name, {} });
				return true;
			}
		}
		return false;
	}

	void PadState::Disconnect(const std::uint8_t i_padIndex, const std::uint64_t i_ticks)
	{
		if (i_padIndex >= MaxPadCount)
		{
			return;
		}
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		sPad& pad = state.pads[i_padIndex];
		// A second call for the same pad ends here, so one unplugging gives one notice.
		if (!pad.isConnected)
		{
			return;
		}
		// The releases are pushed under the same lock that marks the pad as gone, so no poll sees
		// it disconnected before they are queued.
		for (std::size_t button = 0; button < PadButtonCount; ++button)
		{
			if (pad.isDown[button])
			{
				pad.isDown[button] = false;
				PushInputTransition(sInputTransition{ i_ticks, static_cast<std::int32_t>(button), eInputDevice::Pad, i_padIndex, false });
			}
		}
		pad.isConnected = false;
		AddNotice(state, sPadNotice{ sPadNotice::eKind::Disconnected, i_padIndex, pad.name, {} });
	}

	void PadState::SetButton(const std::uint8_t i_padIndex, const ePadButton i_button, const bool i_isDown, const std::uint64_t i_ticks)
	{
		const auto button = static_cast<std::size_t>(i_button);
		if ((i_padIndex >= MaxPadCount) || (button >= PadButtonCount))
		{
			return;
		}
		sState& state = GetState();
		// The push under the same lock, so a transition and the state a poll sees never disagree in order
		const std::lock_guard<std::mutex> lock(state.mutex);
		sPad& pad = state.pads[i_padIndex];
		// A report for a pad already disconnected is dropped, so it can't leave a button held in a
		// free slot. For a connected pad, the reports down, down, up push two transitions: the
		// second down changes nothing.
		if (!pad.isConnected || (pad.isDown[button] == i_isDown))
		{
			return;
		}
		pad.isDown[button] = i_isDown;
		PushInputTransition(sInputTransition{ i_ticks, static_cast<std::int32_t>(button), eInputDevice::Pad, i_padIndex, i_isDown });
	}

	void PadState::CantOpen(const std::string& i_name, const std::string& i_reason)
	{
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		// No slot is taken for such a device, so the 0 is a filler and not the number of a pad.
		AddNotice(state, sPadNotice{ sPadNotice::eKind::CantOpen, 0, i_name, i_reason });
	}

	void PadState::Reset()
	{
		sState& state = GetState();
		const std::lock_guard<std::mutex> lock(state.mutex);
		// Every slot is free again, so the next Connect hands out 0.
		state.pads = {};
		state.notices.clear();
	}
}

/*
 * Keeps two flags per key, down now and went down since last asked. Set changes them under the
 * lock and pushes a transition for each real change; Get reads them without the lock and clears
 * the second.
 */
#include "Engine/Platform/KeyStates.h"

#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Time.h"

#include <array>
#include <atomic>
#include <mutex>

namespace quellon::Platform::KeyStates
{
	namespace
	{
		std::array<std::atomic<bool>, 256> s_keysDown{};
		std::array<std::atomic<bool>, 256> s_keysWentDown{};
		// A key's state and its transition change together, so that two threads that set one key
		// leave the queue in the order of the states
		std::mutex s_keyLock;

		bool IsKeyCode(const std::int32_t i_virtualKey)
		{
			return (i_virtualKey > 0) && (i_virtualKey < static_cast<std::int32_t>(s_keysDown.size()));
		}
	}

	void Set(const std::int32_t i_virtualKey, const bool i_isDown)
	{
		if (!IsKeyCode(i_virtualKey))
		{
			return;
		}
		const auto index = static_cast<std::size_t>(i_virtualKey);
		const std::lock_guard lock(s_keyLock);
		// The exchange stores the new state and returns the old one, so a repeat leaves here
		// before it marks or queues anything.
		if (s_keysDown[index].exchange(i_isDown) == i_isDown)
		{
			return;
		}
		if (i_isDown)
		{
			s_keysWentDown[index].store(true);
		}
		// The device stays at its default, Keyboard.
		sInputTransition transition;
		QueryPerformanceCounter(transition.ticks);
		transition.code = i_virtualKey;
		transition.isDown = i_isDown;
		PushInputTransition(transition);
	}

	std::uint16_t Get(const std::int32_t i_virtualKey)
	{
		if (!IsKeyCode(i_virtualKey))
		{
			return 0;
		}
		const auto index = static_cast<std::size_t>(i_virtualKey);
		std::uint16_t state = s_keysDown[index].load() ? std::uint16_t{ 0x8000 } : std::uint16_t{ 0 };
		// Read and cleared in one step, so only one of two asking threads gets bit 0. A tap
		// already released gives 0x0001; a held key gives 0x8001, then 0x8000.
		if (s_keysWentDown[index].exchange(false))
		{
			state |= 0x0001;
		}
		return state;
	}

	void ReleaseAll()
	{
		for (std::int32_t key = 1; key < static_cast<std::int32_t>(s_keysDown.size()); ++key)
		{
			// Keys already up queue nothing, and went-down marks stay for Get.
			Set(key, false);
		}
	}

	void Reset()
	{
		// Transitions already queued stay there.
		const std::lock_guard lock(s_keyLock);
		for (auto& key : s_keysDown)
		{
			key.store(false);
		}
		for (auto& key : s_keysWentDown)
		{
			key.store(false);
		}
	}
}

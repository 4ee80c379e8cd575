// Per-key counts of what the queue of transitions says, for applications that ask key by key
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"

#include <array>

namespace quellon::Platform
{
	namespace
	{
		bool IsKeyCode(const std::int32_t i_virtualKey)
		{
			return (i_virtualKey > 0) && (i_virtualKey < 256);
		}
	}

	void cKeyChanges::Read(const tWindow i_onlyWhileFocused)
	{
		StartKeyTransitions();
		for (auto& count : downCounts)
		{
			count = 0;
		}
		for (auto& count : upCounts)
		{
			count = 0;
		}
		lostCount = 0;
		const bool doKeysCount = (i_onlyWhileFocused == nullptr) || HasKeyboardFocus(i_onlyWhileFocused);
		// A fixed batch at a time, so that a Read allocates nothing however much waited
		std::array<sInputTransition, 256> batch;
		while (true)
		{
			std::size_t droppedCount = 0;
			const std::size_t count = TakeInputTransitions(batch.data(), batch.size(), droppedCount);
			lostCount += droppedCount;
			for (std::size_t i = 0; doKeysCount && (i < count); ++i)
			{
				const sInputTransition& transition = batch[i];
				if ((transition.device != eInputDevice::Keyboard) || !IsKeyCode(transition.code))
				{
					continue;
				}
				++(transition.isDown ? downCounts : upCounts)[transition.code];
			}
			if (count < batch.size())
			{
				break;
			}
		}
	}

	std::uint32_t cKeyChanges::GetDownCount(const std::int32_t i_virtualKey) const
	{
		return IsKeyCode(i_virtualKey) ? downCounts[i_virtualKey] : 0;
	}

	std::uint32_t cKeyChanges::GetUpCount(const std::int32_t i_virtualKey) const
	{
		return IsKeyCode(i_virtualKey) ? upCounts[i_virtualKey] : 0;
	}
}

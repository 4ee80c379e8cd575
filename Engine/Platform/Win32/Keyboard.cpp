#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <array>

namespace
{
	// Without key events, the keys down at each reading against those at the one before
	thread_local std::array<bool, 256> t_wasDown{};
	thread_local bool t_hasReadBefore = false;

	void QueueChangesSincePreviousReading()
	{
		std::uint64_t ticks = 0;
		quellon::Platform::QueryPerformanceCounter(ticks);
		for (std::int32_t virtualKey = 1; virtualKey < 0xFF; ++virtualKey)
		{
			const bool isDown = (::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
			bool& wasDown = t_wasDown[static_cast<std::size_t>(virtualKey)];
			if (t_hasReadBefore && (isDown != wasDown))
			{
				quellon::Platform::sInputTransition transition;
				transition.ticks = ticks;
				transition.code = virtualKey;
				transition.isDown = isDown;
				quellon::Platform::PushInputTransition(transition);
			}
			wasDown = isDown;
		}
		t_hasReadBefore = true;
	}
}

std::uint16_t quellon::Platform::GetAsyncKeyState(const std::int32_t i_virtualKey)
{
	// Bit 0 is Windows' own; the transitions come from the reader of key events
	StartKeyTransitions();
	return static_cast<std::uint16_t>(::GetAsyncKeyState(i_virtualKey));
}

void quellon::Platform::ReadKeyboardState()
{
	// GetAsyncKeyState is a cheap call on Windows that reads the system's current state, so every
	// key is asked on its own and there is nothing to read ahead
	if (!StartKeyTransitions())
	{
		QueueChangesSincePreviousReading();
	}
}

bool quellon::Platform::HasKeyboardFocus(const tWindow i_window)
{
	return (i_window != nullptr) && (::GetForegroundWindow() == Win32::ToHandle(i_window));
}

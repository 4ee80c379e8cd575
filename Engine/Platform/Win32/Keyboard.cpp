#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Win32/Win32Internal.h"

std::uint16_t quellon::Platform::GetAsyncKeyState(const std::int32_t i_virtualKey)
{
	return static_cast<std::uint16_t>(::GetAsyncKeyState(i_virtualKey));
}

void quellon::Platform::ReadKeyboardState()
{
	// GetAsyncKeyState is a cheap call on Windows that reads the system's current state, so every
	// key is asked on its own and there is nothing to read ahead
}

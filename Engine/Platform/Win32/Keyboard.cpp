#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Win32/Win32Internal.h"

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
	StartKeyTransitions();
}

bool quellon::Platform::HasKeyboardFocus(const tWindow i_window)
{
	return (i_window != nullptr) && (::GetForegroundWindow() == Win32::ToHandle(i_window));
}

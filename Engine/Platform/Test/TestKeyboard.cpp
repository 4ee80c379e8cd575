// The keyboard state that the test sets; readable from any thread. A key set down or up is a
// transition in the queue of InputTransitions.h, stamped with the test's counter, as a backend's
// reader would queue it.
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/KeyStates.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Test/TestState.h"

#include <atomic>

namespace
{
	std::atomic<std::size_t> s_keyboardReadCount{ 0 };
	std::atomic<quellon::Platform::tWindow> s_focusedWindow{ nullptr };
}

// The keys live in memory, so every call already reads the current state; the readings are only
// counted, for tests of how often a poll asks
void quellon::Platform::ReadKeyboardState()
{
	s_keyboardReadCount.fetch_add(1);
}

bool quellon::Platform::StartKeyTransitions(const char** const o_why)
{
	if (o_why)
	{
		*o_why = "";
	}
	return true;
}

bool quellon::Platform::HasKeyboardFocus(const tWindow i_window)
{
	return (i_window != nullptr) && (s_focusedWindow.load() == i_window);
}

std::size_t quellon::Platform::Test::GetKeyboardReadCount()
{
	return s_keyboardReadCount.load();
}

std::uint16_t quellon::Platform::GetAsyncKeyState(const std::int32_t i_virtualKey)
{
	return KeyStates::Get(i_virtualKey);
}

void quellon::Platform::Test::SetKeyDown(const std::int32_t i_virtualKey, const bool i_isDown)
{
	KeyStates::Set(i_virtualKey, i_isDown);
}

void quellon::Platform::Test::TapKey(const std::int32_t i_virtualKey)
{
	SetKeyDown(i_virtualKey, true);
	SetKeyDown(i_virtualKey, false);
}

void quellon::Platform::Test::SetFocusedWindow(const tWindow i_window)
{
	s_focusedWindow.store(i_window);
}

void quellon::Platform::Test::ResetKeyboard()
{
	KeyStates::Reset();
	s_keyboardReadCount.store(0);
	s_focusedWindow.store(nullptr);
	ClearInputTransitions();
}

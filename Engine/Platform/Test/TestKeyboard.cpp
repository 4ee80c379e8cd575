// The keyboard state that the test sets; readable from any thread
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Test/TestState.h"

#include <array>
#include <atomic>

namespace
{
	std::array<std::atomic<bool>, 256> s_keysDown{};
	std::atomic<std::size_t> s_keyboardReadCount{ 0 };
}

// The keys live in memory, so every call already reads the current state; the readings are only
// counted, for tests of how often a poll asks
void quellon::Platform::ReadKeyboardState()
{
	s_keyboardReadCount.fetch_add(1);
}

std::size_t quellon::Platform::Test::GetKeyboardReadCount()
{
	return s_keyboardReadCount.load();
}

std::uint16_t quellon::Platform::GetAsyncKeyState(const std::int32_t i_virtualKey)
{
	if ((i_virtualKey < 0) || (i_virtualKey >= static_cast<std::int32_t>(s_keysDown.size())))
	{
		return 0;
	}
	return s_keysDown[static_cast<std::size_t>(i_virtualKey)].load() ? std::uint16_t{ 0x8000 } : std::uint16_t{ 0 };
}

void quellon::Platform::Test::SetKeyDown(const std::int32_t i_virtualKey, const bool i_isDown)
{
	if ((i_virtualKey >= 0) && (i_virtualKey < static_cast<std::int32_t>(s_keysDown.size())))
	{
		s_keysDown[static_cast<std::size_t>(i_virtualKey)].store(i_isDown);
	}
}

void quellon::Platform::Test::ResetKeyboard()
{
	for (auto& key : s_keysDown)
	{
		key.store(false);
	}
	s_keyboardReadCount.store(0);
}

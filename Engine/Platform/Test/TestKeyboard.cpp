// The keyboard state that the test sets; readable from any thread. A key set down or up is a
// transition in the queue of InputTransitions.h, stamped with the test's counter, as a backend's
// reader would queue it.
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Test/TestState.h"
#include "Engine/Platform/Time.h"

#include <array>
#include <atomic>
#include <mutex>

namespace
{
	std::array<std::atomic<bool>, 256> s_keysDown{};
	std::array<std::atomic<bool>, 256> s_keysWentDown{};
	std::atomic<std::size_t> s_keyboardReadCount{ 0 };
	std::atomic<quellon::Platform::tWindow> s_focusedWindow{ nullptr };
	// A key's state and its transition change together, so that two threads that set one key leave
	// the queue in the order of the states
	std::mutex s_keyLock;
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
	if ((i_virtualKey < 0) || (i_virtualKey >= static_cast<std::int32_t>(s_keysDown.size())))
	{
		return 0;
	}
	const auto index = static_cast<std::size_t>(i_virtualKey);
	std::uint16_t state = s_keysDown[index].load() ? std::uint16_t{ 0x8000 } : std::uint16_t{ 0 };
	if (s_keysWentDown[index].exchange(false))
	{
		state |= 0x0001;
	}
	return state;
}

void quellon::Platform::Test::SetKeyDown(const std::int32_t i_virtualKey, const bool i_isDown)
{
	if ((i_virtualKey < 0) || (i_virtualKey >= static_cast<std::int32_t>(s_keysDown.size())))
	{
		return;
	}
	const auto index = static_cast<std::size_t>(i_virtualKey);
	const std::lock_guard lock(s_keyLock);
	if (s_keysDown[index].exchange(i_isDown) == i_isDown)
	{
		return;
	}
	if (i_isDown)
	{
		s_keysWentDown[index].store(true);
	}
	sInputTransition transition;
	QueryPerformanceCounter(transition.ticks);
	transition.code = i_virtualKey;
	transition.isDown = i_isDown;
	PushInputTransition(transition);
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
	const std::lock_guard lock(s_keyLock);
	for (auto& key : s_keysDown)
	{
		key.store(false);
	}
	for (auto& key : s_keysWentDown)
	{
		key.store(false);
	}
	s_keyboardReadCount.store(0);
	s_focusedWindow.store(nullptr);
	ClearInputTransitions();
}

#pragma once

// Control of the test backend: a platform without a display whose answers a test steers. Test
// programs link quellon_platform_test instead of the X11 backend; the product never sees this.
#include "Engine/Platform/FailableCalls.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quellon::Platform::Test
{
	// Back to a fresh state: no classes, no windows, no queued messages, no keys down or queued key
	// transitions, no focused window, no titles,
	// no failures armed, counter at 0 with 1 MHz, the default window frame
	void Reset();

	// Failures on demand, so that every caller's error path can be reached
	// The front's failable calls first, at the same values, then the test backend's own
	enum class eOperation : std::uint8_t
	{
#define QUELLON_TEST_OPERATION_ENUMERATOR(i_call) i_call,
		QUELLON_FAILABLE_CALLS(QUELLON_TEST_OPERATION_ENUMERATOR)
#undef QUELLON_TEST_OPERATION_ENUMERATOR
		QueryPerformanceFrequency,
	};
	// The next call of the operation (on any thread) fails and leaves i_errorCode as the last error
	void FailNextCall(eOperation i_operation, std::uint32_t i_errorCode);

	// Keyboard. A change of a key's state is also queued as a transition (InputTransitions.h), as
	// the real backends' readers queue it, and a key set down sets bit 0 of GetAsyncKeyState.
	void SetKeyDown(std::int32_t i_virtualKey, bool i_isDown);
	// Down and up again at once: a tap that no poll of the states sees
	void TapKey(std::int32_t i_virtualKey);
	// The window that HasKeyboardFocus says has the focus (none after Reset)
	void SetFocusedWindow(tWindow i_window);
	// How often ReadKeyboardState was called since the last Reset, on any thread
	std::size_t GetKeyboardReadCount();

	// Pads: plugged in, pressed and pulled out as a reader would report them. SetPadButton pushes a
	// transition only when the button's state changes; a pulled pad's held buttons go up.
	bool ConnectPad(const std::string& i_name, std::uint8_t& o_padIndex);
	void DisconnectPad(std::uint8_t i_padIndex, std::uint64_t i_ticks);
	void SetPadButton(std::uint8_t i_padIndex, ePadButton i_button, bool i_isDown, std::uint64_t i_ticks);
	// A pad that can't be opened, as the reader names it
	void FailPadOpen(const std::string& i_name, const std::string& i_reason);
	// Between StartPadReader and StopPadReader
	bool IsPadReaderRunning();

	// Titles set through SetWindowTextWithTimeout, oldest first
	std::vector<std::string> GetTitlesSet();
	// While set, SetWindowTextWithTimeout fails as if the window's thread did not answer in time
	void SetTitleTimesOut(bool i_timesOut);

	// Message boxes shown so far
	struct sShownMessageBox
	{
		std::string caption, text;
		tWindow owner = nullptr;
	};
	std::vector<sShownMessageBox> GetMessageBoxes();

	// Counter
	void SetPerformanceFrequency(std::uint64_t i_ticksPerSecond);
	void SetPerformanceCounter(std::uint64_t i_ticks);
	void AdvancePerformanceCounter(std::uint64_t i_ticks);

	// Windows and classes that exist now
	std::size_t GetWindowCount();
	std::size_t GetWindowClassCount();

	// What a window looks like from outside; false when the handle names no live window
	struct sWindowState
	{
		std::string title, className;
		sRect outer;
		std::int32_t clientWidth = 0, clientHeight = 0;
		bool isShown = false;
		std::int32_t showCommand = 0;
		tInstance instance = nullptr;
		// The class's icon resource identifiers
		std::optional<std::uint16_t> largeIcon, smallIcon;
	};
	bool GetWindowState(tWindow i_window, sWindowState& o_state);

	// The decoration that a window manager would put around every client area, in pixels. New
	// windows start with a client area of 640 x 480.
	void SetWindowFrame(std::int32_t i_left, std::int32_t i_top, std::int32_t i_right, std::int32_t i_bottom);

	// Queues a Close for the window on the thread that owns it, the way a click on its close box does
	void ClickCloseBox(tWindow i_window);
}

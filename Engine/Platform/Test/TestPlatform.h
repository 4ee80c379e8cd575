#pragma once

// Control of the test backend: a platform without a display whose answers a test steers. Test
// programs link quellon_platform_test instead of the X11 backend; the product never sees this.
#include "Engine/Platform/Types.h"

#include <string>
#include <vector>

namespace quellon::Platform::Test
{
	// Back to a fresh state: no classes, no windows, no keys down, counter at 0 with 1 MHz
	void Reset();

	// Keyboard
	void SetKeyDown(std::int32_t i_virtualKey, bool i_isDown);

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
}

#pragma once

// What the backend contract needs of each backend beside the platform interface: its set-up, the
// last errors it reports, and how a test does what the user or the system would. Each test program
// links one adapter (X11Backend.cpp, Win32Backend.cpp, TestBackend.cpp).
#include "Engine/Platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quellon::PlatformTests::Backend
{
	// Before each case (a display, a fresh state); false with the reason when the backend can't run
	bool SetUp(std::string& o_error);
	void TearDown();

	// The last errors that stand for the interface's failures on this backend
	struct sErrors
	{
		std::uint32_t invalidParameter = 0;
		std::uint32_t classAlreadyExists = 0;
		std::uint32_t classDoesNotExist = 0;
		std::uint32_t classNotFound = 0;    // CreateWindow's, for a class that isn't registered
		std::uint32_t classHasWindows = 0;
		std::uint32_t invalidWindowHandle = 0;
		std::uint32_t destroyingNoWindow = 0;    // DestroyWindow's, for a handle that names no window
		std::uint32_t notTheWindowsThread = 0;
	};
	const sErrors& GetErrors();
	// The platform layer's own codes and errno values, which the X11 backend and the test backend give
	const sErrors& GetOwnErrorCodes();

	// Whether a handle that FindWindowByClass gave is the thread's own, which ForgetFoundWindow
	// ends, rather than the window's handle itself
	bool AreFoundWindowsHandlesOfTheirOwn();

	// A message that the system sends to a procedure on its own, beside the interface's messages:
	// the test procedure leaves it to the default handling and doesn't count it
	bool IsSystemMessage(std::uint32_t i_message);

	// The window's title as the system shows it
	std::optional<std::string> GetTitle(Platform::tWindow i_window);
	// What a click on the window's close box does
	bool ClickCloseBox(Platform::tWindow i_window);
	// Lets the counter see this much time pass
	void LetTimePass(std::uint32_t i_milliseconds);

	// Keys down or up for the whole system (the backends whose programs run the keyboard contract)
	bool PressKey(std::int32_t i_virtualKey);
	bool ReleaseKey(std::int32_t i_virtualKey);
}

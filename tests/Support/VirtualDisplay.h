#pragma once

#include <string>

namespace quellon::TestSupport
{
	// Makes sure that an X display is there for this process. When DISPLAY is set it is used as it
	// is (./test.sh starts one Xvfb for all suites). Otherwise the first call starts a private Xvfb
	// (1920 x 1200 x 24, with GLX), sets DISPLAY, and makes OpenGL use Mesa's software renderer; the
	// server ends with the process. False, with the reason in o_error, when no display could be had.
	// Call it before starting the program or opening a cX11Session (e.g. in SetUpTestSuite).
	bool EnsureDisplay(std::string* o_error = nullptr);

	// Whether this process started the display it uses
	bool IsPrivateDisplay();
}

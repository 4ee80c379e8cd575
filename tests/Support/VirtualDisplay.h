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

	// One more Xvfb of the test's own, beside the one EnsureDisplay gives (DISPLAY is left alone),
	// for a test that ends the server under a program. Ends with the object (or with the thread
	// that started it).
	class cExtraDisplay
	{
	public:
		cExtraDisplay() = default;
		~cExtraDisplay();
		cExtraDisplay(const cExtraDisplay&) = delete;
		cExtraDisplay& operator=(const cExtraDisplay&) = delete;

		bool Start(std::string* o_error = nullptr);
		// ":N"
		const std::string& GetName() const { return m_name; }
		// Ends the server at once (SIGKILL), as a crash of the X server would, and waits for it
		void Kill();

	private:
		std::string m_name;
		int m_process = -1;
	};
}

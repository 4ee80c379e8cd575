#pragma once

#include "tests/Support/ChildProcess.h"
#include "tests/Support/TestFiles.h"

#include <cstdint>
#include <string>

namespace quellon::TestSupport
{
	// A real window manager (Debian's openbox) on this process's display, for the cases where a
	// desktop matters: placement, frames, focus, the manager's own close and dialogs. Its
	// configuration is written by the test, so it behaves the same on every machine: new windows
	// get the focus, a new window is placed in the middle of the free area of the screen (on an
	// empty screen: centred), one desktop, and Alt+F4 closes the focused window. It ends with the
	// object (or with the starting thread, see cChildProcess). Use one per display, after
	// EnsureDisplay.
	class cWindowManager
	{
	public:
		cWindowManager() = default;
		~cWindowManager();
		cWindowManager(const cWindowManager&) = delete;
		cWindowManager& operator=(const cWindowManager&) = delete;

		// True once the manager owns the screen (WM_S0) and has announced itself
		// (_NET_SUPPORTING_WM_CHECK); false, with the reason in o_error, when it couldn't be started
		// or didn't take the screen within the time-out
		bool Start(std::uint32_t i_timeoutMilliseconds, std::string* o_error = nullptr);
		bool IsRunning();
		// What the manager wrote, for a failing test's message
		std::string GetOutput() const;

	private:
		cTemporaryDirectory m_directory;
		cChildProcess m_process;
	};
}

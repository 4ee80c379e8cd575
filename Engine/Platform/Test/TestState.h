#pragma once

// Shared inside the test backend only
#include "Engine/Platform/Hooks.h"
#include "Engine/Platform/Test/TestPlatform.h"

#include <mutex>
#include <string>

namespace quellon::Platform::Test
{
	// Everything below is guarded by this lock. Window procedures are always called without it,
	// since they call back into the platform; the front's own lock may be taken inside it.
	std::mutex& GetLock();

	// Whether a failure of the operation is armed; if so it is disarmed, the last error is set and
	// the caller fails
	bool TakeArmedFailure(eOperation i_operation);

	// What the pretend system keeps of a window beside the front's record
	struct sSimulatedWindow
	{
		std::string title;
		sRect outer;
		std::int32_t clientWidth = 0, clientHeight = 0;
		bool isShown = false;
		std::int32_t showCommand = 0;
	};
	// The live window's system side, or null (lock held)
	sSimulatedWindow* FindSimulatedWindow(const Front::sWindowRecord& i_window);

	// Per-concern resets, called by Reset
	void ResetWindows();
	void ResetMessages();
	void ResetKeyboard();
	void ResetPads();
	void ResetTime();
	// In TestMessageBox.cpp
	void ResetMessageBoxes();
}

#pragma once

// Shared inside the test backend only
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Window.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quellon::Platform
{
	struct sWindow
	{
		tAtom windowClass = 0;
		tWindowProcedure procedure = nullptr;
		tThreadId ownerThread = 0;
		std::string title;
		sRect outer;
		std::int32_t clientWidth = 0, clientHeight = 0;
		bool isShown = false;
		std::int32_t showCommand = 0;
		tInstance instance = nullptr;
		void* userData = nullptr;
		bool isAlive = true;
		bool isBeingDestroyed = false;
	};
}

namespace quellon::Platform::Test
{
	// Everything below is guarded by this lock. Window procedures are always called without it,
	// since they call back into the platform.
	std::mutex& GetLock();

	// Whether a failure of the operation is armed; if so it is disarmed, the last error is set and
	// the caller fails
	bool TakeArmedFailure(eOperation i_operation);

	// Windows: a live window behind the handle, or null (lock held)
	sWindow* FindLiveWindow(tWindow i_window);
	// The first live window of the class with that name, or null (lock held)
	tWindow FindLiveWindowOfClass(const char* i_className);

	// Per-concern resets, called by Reset
	void ResetWindows();
	void ResetMessages();
	void ResetKeyboard();
	void ResetPads();
	void ResetTime();
	// In TestMessageBox.cpp
	void ResetMessageBoxes();
}

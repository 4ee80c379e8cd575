#pragma once

// The X11 backend's own bookkeeping of window classes and windows (private to Engine/Platform/X11).
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Window.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quellon::Platform::X11
{
	struct sClassRecord
	{
		std::string name;
		tWindowProcedure procedure = nullptr;
		tInstance instance = nullptr;
		std::optional<std::uint16_t> largeIcon, smallIcon;
	};

	// A copy of what a caller needs of a live window; the registry keeps the record itself
	struct sWindowInfo
	{
		::Window native = 0;
		Display* display = nullptr;    // the connection it was created on
		tThreadId thread = 0;          // the thread that created it and runs its procedure
		tWindowProcedure procedure = nullptr;
		eWindowStyle style = eWindowStyle::Main;
		bool isDestroying = false;
	};

	// False, with the last error ClassDoesNotExist, when there is no such class for the instance
	bool FindClass(tAtom i_class, tInstance i_instance, sClassRecord& o_class);
	// A live main-style window that the thread created (null when it has none)
	tWindow FindMainWindowOfThread(tThreadId i_thread);
	// The number of live windows of a class
	std::size_t CountWindowsOfClass(tAtom i_class);

	// False, with the last error InvalidWindowHandle, for null, unknown or destroyed handles
	bool FindWindow(tWindow i_window, sWindowInfo& o_info);
	// The handle of a live window with that X window on that connection (null when there is none)
	tWindow FindWindowByNative(Display* i_display, ::Window i_native);

	// Handles are numbers handed out once and never reused, so a stale handle can't reach a new window
	std::uintptr_t NewHandleNumber();
	inline tWindow HandleFromNumber(const std::uintptr_t i_number) { return reinterpret_cast<tWindow>(i_number); }
	inline std::uintptr_t NumberFromHandle(const tWindow i_window) { return reinterpret_cast<std::uintptr_t>(i_window); }

	// Connections (Connection.cpp): a connection on which windows were made stays open until the
	// process ends, and the first one becomes the main display
	void KeepThreadDisplayOpen(Display* i_display);
	// The calling thread's connection if it has opened one (never opens one)
	Display* GetThreadDisplayIfOpen();
	// Whether windows were made on the calling thread's connection (then its events are theirs)
	bool ThreadDisplayHasWindows();

	// A connection of its own (Xlib set up for threads first), for the caller to close; null
	// without a display (no last error set)
	Display* OpenDisplay();
	// Drops what was cached about a connection that is about to close
	void ForgetDisplay(Display* i_display);

	// Window properties shared by windows and message boxes
	Atom GetAtom(Display* i_display, const char* i_name);
	void SetTitleProperties(Display* i_display, ::Window i_window, const char* i_utf8Title);
}

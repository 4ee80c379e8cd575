#pragma once

// The front's bookkeeping of window classes and windows (Engine/Platform/WindowRecords.cpp), for the
// backends whose system keeps no windows of the interface's kind (X11, the test backend): the class
// registry, and a record per live window behind a handle number that is never handed out twice.
// Only the platform layer includes this. Every function may be called from any thread.
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quellon::Platform::Front
{
	struct sClassRecord
	{
		std::string name;
		tWindowProcedure procedure = nullptr;
		tInstance instance = nullptr;
		// Copies: the caller's identifiers need not outlive the registration
		std::optional<std::uint16_t> largeIcon, smallIcon;
	};

	// What a backend made for a window: its system's window (an X window, the test backend's
	// simulated one) and the connection or place it lives on
	struct sNativeWindow
	{
		std::uintptr_t id = 0;
		void* connection = nullptr;
	};

	// A copy of a live window's record; the registry keeps the record itself
	struct sWindowRecord
	{
		tAtom classAtom = 0;
		eWindowStyle style = eWindowStyle::Main;
		tThreadId thread = 0;    // the thread that created it and runs its procedure
		tWindowProcedure procedure = nullptr;
		tInstance instance = nullptr;
		void* userData = nullptr;
		bool isDestroying = false;
		sNativeWindow native;
	};

	// Classes. False, with the last error ClassDoesNotExist, when the instance has no such class.
	bool FindClass(tAtom i_class, tInstance i_instance, sClassRecord& o_class);
	// The class record whatever its instance (false, no last error, when there is none)
	bool FindClassByAtom(tAtom i_class, sClassRecord& o_class);
	std::size_t CountClasses();

	// False, with the last error InvalidWindowHandle, for null, made-up and destroyed handles
	bool FindWindow(tWindow i_window, sWindowRecord& o_record);
	// The handle of the live window with that native window (null when there is none)
	tWindow FindWindowByNative(const sNativeWindow& i_native);
	// A live main-style window that the thread created and that is not being destroyed (null when
	// it has none)
	tWindow FindMainWindowOfThread(tThreadId i_thread);
	// The first live window whose class has exactly that name (null when there is none)
	tWindow FindWindowOfClassName(const char* i_className);
	std::size_t CountWindows();

	// Handle numbers are shared with the handles that a backend hands out of its own (X11's found
	// windows), so no two handles of a process are ever the same number
	tWindow NewHandle();

	// Forgets every class and window and starts the atoms again (the test backend's Reset)
	void ForgetEverything();

	// The front's own changes (Window.cpp), each with the last error its failure leaves
	// A checked class's registration: 0 with ClassAlreadyExists for its name and instance, or ENOMEM
	tAtom AddClass(const sWindowClass& i_class);
	// False with ClassDoesNotExist, or ClassHasWindows while a window of it lives
	bool RemoveClass(tAtom i_class, tInstance i_instance);
	tWindow AddWindow(const sWindowRecord& i_record);
	void RemoveWindow(tWindow i_window);
	enum class eDestruction : std::uint8_t
	{
		Refused,     // InvalidWindowHandle, or EACCES on another thread than the window's
		UnderWay,    // the procedure destroys its window again: the first destruction finishes it
		Begun,       // o_record is the window's, now marked as being destroyed
	};
	eDestruction BeginDestruction(tWindow i_window, sWindowRecord& o_record);
	// False with InvalidWindowHandle
	bool ExchangeUserData(tWindow i_window, void* i_userData, void*& o_previous);
}

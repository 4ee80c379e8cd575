// A backend to copy: the window hooks of Engine/Platform/Hooks.h, each with what it must do. Copy
// this folder to one named for the new system, rename the files, replace every body marked HOOK,
// and list the copies with the front's sources in Engine/Platform/CMakeLists.txt. As it stands,
// every hook fails with ENOSYS ("not implemented"), so a program linked with it fails its start
// cleanly; the build compiles it so that it keeps up with the hooks.
//
// What the front has done before any hook runs: the arguments are checked, a null, made-up or
// stale handle has failed with InvalidWindowHandle, the class is found, the window's record
// (Front::sWindowRecord: class, style, thread, procedure, user data, whether it is being destroyed,
// and the native window this backend made) is kept, and the procedure gets NcCreate, Destroy and
// NcDestroy in order. A hook never calls the procedure itself and never takes the front's lock.
#include "Engine/Platform/Hooks.h"

#include <cerrno>

namespace quellon::Platform::Hooks
{
	bool FailOnDemand(const eFailableCall)
	{
		// HOOK: a test build's failures on demand (a table with a row per eFailableCall and a
		// static_assert on its size, as X11/Window.cpp and Test/TestWindow.cpp have); false otherwise
		return false;
	}

	bool CreateNativeWindow(const Front::sClassRecord&, const char*, const eWindowStyle, Front::sNativeWindow&)
	{
		// HOOK: make the system's window of i_class (its name is what another thread or process
		// finds it by), titled i_title (UTF-8; null is ""), not shown; a Main window has a title bar
		// with a close box and a minimize box and no sizing border, a Hidden one is never shown.
		// Put what names it into o_native (id, and the connection it lives on where there are
		// several). On failure remove whatever was made and leave the reason in the last error.
		SetLastError(ENOSYS);
		return false;
	}

	void DestroyNativeWindow(const Front::sWindowRecord&)
	{
		// HOOK: remove the system's window of i_window.native, synchronously. Its record is gone
		// already: a message for it that arrives now must find no window.
	}

	bool GetWindowRect(const Front::sWindowRecord&, sRect&)
	{
		// HOOK: the outer rectangle in screen coordinates, including the frame that the system or a
		// window manager draws around the client area
		SetLastError(ENOSYS);
		return false;
	}

	bool GetClientRect(const Front::sWindowRecord&, sRect&)
	{
		// HOOK: { 0, 0, client width, client height }, exactly; the engine sizes the main window by
		// outer size - client size + the size it wants
		SetLastError(ENOSYS);
		return false;
	}

	bool MoveWindow(const Front::sWindowRecord&, const std::int32_t, const std::int32_t, const std::int32_t, const std::int32_t, const bool)
	{
		// HOOK: give the window that outer rectangle (a Main window is otherwise of a fixed size) and
		// return once the system has applied it, so that GetClientRect reads the new size next; a
		// window not shown yet that is only resized keeps the place the system gave it
		SetLastError(ENOSYS);
		return false;
	}

	void ShowWindow(const Front::sWindowRecord&, const std::int32_t)
	{
		// HOOK: 0 hides the window, any other command shows it; visible when this returns. The front
		// never calls it for a Hidden window. A failure leaves the last error.
		SetLastError(ENOSYS);
	}

	bool SetWindowText(const Front::sWindowRecord&, const char*)
	{
		// HOOK: SetText's default handling, on the window's own thread: the title that the system
		// shows (UTF-8)
		SetLastError(ENOSYS);
		return false;
	}
}

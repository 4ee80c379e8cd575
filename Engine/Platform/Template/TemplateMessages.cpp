// A backend to copy: the message hooks of Engine/Platform/Hooks.h (see TemplateWindow.cpp for how).
// The front has run the messages sent from other threads before PeekMessage, and dispatches and
// sends to the record's procedure itself. The rest of a backend implements its interface headers
// directly: Keyboard.h, MessageBox.h, GlContext.h, Time.h (Posix/ serves a POSIX system), and the
// program's entry (ProgramEntry.h).
#include "Engine/Platform/Hooks.h"

#include <cerrno>

namespace quellon::Platform::Hooks
{
	bool PeekMessage(sMessage&)
	{
		// HOOK: never blocks. A Quit posted on this thread comes first; then a request to end from
		// outside (EndRequests::TakeRequest) becomes Close for the thread's main window
		// (Front::FindMainWindowOfThread); then the system's events for this thread's windows, of
		// which only a click on a close box becomes a message (Close, for the window that
		// Front::FindWindowByNative names). False when nothing waits.
		return false;
	}

	void PostQuitMessage(const std::int32_t)
	{
		// HOOK: queue Quit with the exit code as wParam for the calling thread
	}

	bool IsQuitPending()
	{
		// HOOK: whether a Quit waits in the calling thread's queue
		return false;
	}

	tWindow FindWindowByClass(const char*)
	{
		// HOOK: from any thread, the first top-level window whose class has this exact name, of this
		// process or another; a window of another process gets a handle of its own
		// (Front::NewHandle) that ForgetFoundWindow releases. Null when there is none.
		SetLastError(ENOSYS);
		return nullptr;
	}

	bool SetWindowTextWithTimeout(tWindow, const char*, const std::uint32_t)
	{
		// HOOK: from any thread, the title of one of this process's windows (Front::FindWindow) or
		// of one that FindWindowByClass found; a busy window thread must not hold the caller past
		// the time-out (ETIMEDOUT)
		SetLastError(ENOSYS);
		return false;
	}

	void ForgetFoundWindow(tWindow)
	{
		// HOOK: release what FindWindowByClass handed out on this thread for that handle
	}
}

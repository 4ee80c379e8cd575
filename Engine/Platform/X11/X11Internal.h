#pragma once

// Shared inside the X11 backend only (windows, messages, message boxes and the GLX context); nothing
// above the platform layer includes this.
#include "Engine/Platform/WindowRecords.h"

#include <X11/Xlib.h>

namespace quellon::Platform::X11
{
	// The main thread's display connection, on which windows are created (null before the first window).
	// Windows use the screen's default visual; the connection stays open until the process ends.
	Display* GetMainDisplay();
	// The X window behind a window handle (0 for null or a destroyed window)
	::Window GetNativeWindow(tWindow i_window);

	// The calling thread's own connection, opened on its first use (Xlib is set up for threads before
	// that). Null, with the last error NoDisplay, when no display can be opened.
	Display* GetThreadDisplay();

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

	// The X window and the connection behind a front record, and back
	inline ::Window ToNative(const Front::sWindowRecord& i_window)
	{
		return static_cast<::Window>(i_window.native.id);
	}
	inline Front::sNativeWindow FromNative(Display* const i_display, const ::Window i_window)
	{
		return Front::sNativeWindow{ static_cast<std::uintptr_t>(i_window), i_display };
	}

	// Icons (WindowIcons.cpp): _NET_WM_ICON from the class's icon resources; nothing without them
	void SetIcons(Display* i_display, ::Window i_window, const Front::sClassRecord& i_class);

	// What a window manager does to a window (WindowManager.cpp)
	struct sFrameExtents
	{
		long left = 0, right = 0, top = 0, bottom = 0;
	};
	// What a window manager adds around the client area; nothing without one
	sFrameExtents GetFrameExtents(Display* i_display, ::Window i_window);
	// Waits until the server (and a window manager) reports the window's size or its map state,
	// up to a time-out; false when it didn't
	bool WaitForSize(Display* i_display, ::Window i_window, unsigned int i_width, unsigned int i_height);
	bool WaitForMapState(Display* i_display, ::Window i_window, int i_mapState);

	// Records the X protocol errors that the calling thread's requests cause instead of ending the
	// process (the backend's error handler is installed with the first connection). Construct,
	// make requests on that connection, then Finish: it syncs and returns the first error code seen
	// (Success when there was none). Waits that must stay short pass i_sync false: then neither the
	// start nor the end waits for the server, and only errors read so far count.
	class cErrorTrap
	{
	public:
		explicit cErrorTrap(Display* i_display, bool i_sync = true);
		~cErrorTrap();
		cErrorTrap(const cErrorTrap&) = delete;
		cErrorTrap& operator=(const cErrorTrap&) = delete;

		unsigned char Finish();
		// The first error seen so far, without a sync (for callers that read replies themselves)
		unsigned char Peek() const;

	private:
		Display* m_display = nullptr;
		bool m_sync = true;
		unsigned char m_outerError = 0;
		int m_outerDepth = 0;
		bool m_finished = false;
	};

	// Requests on the calling thread's connection with their X errors trapped: i_requests(display)
	// returns whether it got its replies. False, with the last error NoDisplay or XRequestFailed,
	// when there is no display, a request caused an error or a reply was missing.
	template <typename tRequests>
	bool RunRequests(tRequests&& i_requests)
	{
		Display* const display = GetThreadDisplay();
		if (!display)
		{
			return false;
		}
		cErrorTrap trap(display);
		const bool gotReplies = i_requests(display);
		if ((trap.Finish() != Success) || !gotReplies)
		{
			SetLastError(ErrorCodes::XRequestFailed);
			return false;
		}
		return true;
	}
}

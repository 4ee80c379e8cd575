#pragma once

// Shared inside the X11 backend only (windows and the GLX context); nothing above the platform
// layer includes this.
#include "Engine/Platform/Types.h"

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
}

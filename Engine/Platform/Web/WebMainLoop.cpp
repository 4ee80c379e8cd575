// The browser shows the canvas only when the main thread returns to it, so the main loop is a
// callback per frame. The caller's stack stays as it is (the loop doesn't return): after the last
// iteration the loop's end runs here and the page is told the exit code. The runtime stays: its exit
// would join threads (the end-request watcher's) that never end on their own in a page.
#include "Engine/Platform/MainLoop.h"

// The page's JavaScript in EM_ASM names the call's arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#include <emscripten/emscripten.h>

namespace
{
	quellon::Platform::tMainLoopIteration s_iteration = nullptr;
	quellon::Platform::tMainLoopEnd s_end = nullptr;
	void* s_state = nullptr;
	unsigned s_frameCount = 0;

	void RunIteration()
	{
		++s_frameCount;
		std::int32_t exitCode = 0;
		if (!s_iteration(s_state, exitCode))
		{
			emscripten_cancel_main_loop();
			EM_ASM({ if (Module.quellonPage && Module.quellonPage.onEnding) Module.quellonPage.onEnding(); });
			s_end(s_state);
			EM_ASM({ if (Module.quellonPage && Module.quellonPage.onEnded) Module.quellonPage.onEnded($0); }, exitCode);
		}
	}
}

std::int32_t quellon::Platform::RunMainLoop(const tMainLoopIteration i_iteration, const tMainLoopEnd i_end, void* const i_state)
{
	s_iteration = i_iteration;
	s_end = i_end;
	s_state = i_state;
	// At the display's rate; never returns
	emscripten_set_main_loop(&RunIteration, 0, 1);
	return 0;
}

// The page's measure of frames (web/page/quellon-page.js): the callbacks run so far
extern "C" EMSCRIPTEN_KEEPALIVE unsigned quellon_GetFrameCount()
{
	return s_frameCount;
}

#pragma once

#include "Engine/Application/iApplication.h"

#include <cstdint>

namespace quellon::Application
{
	// The program's spine: brings the application up, pumps the main thread's messages and renders
	// whenever none waits, tears everything down, and returns the process exit code (the code of
	// the Quit that ended the message loop, or 1 after a failed start)
	std::int32_t Run(iApplication& io_application, const sStartupArguments& i_arguments);

	// Main thread, right after each presented frame, with the rendering context current: for a
	// program that watches what the real loop shows (the latency benchmark)
	using tFramePresentedHook = void (*)(void* io_context);
	// The same run, calling the hook after each presented frame
	std::int32_t Run(iApplication& io_application, const sStartupArguments& i_arguments, tFramePresentedHook i_afterEachFrame, void* io_context);
}

#pragma once

#include <cstdint>

// The main thread's loop. Where the system shows a frame only once the main thread returns to it
// (the web), each iteration is a callback per displayed frame, the function never returns and,
// after the end ran, the system is told the exit code (the page says the run ended); elsewhere it
// is a plain loop.
namespace quellon::Platform
{
	// One iteration: false, with the exit code, when the loop is over
	using tMainLoopIteration = bool (*)(void* io_state, std::int32_t& o_exitCode);
	// Runs once after the last iteration
	using tMainLoopEnd = void (*)(void* io_state);

	// Returns the exit code of the last iteration, after i_end ran
	std::int32_t RunMainLoop(tMainLoopIteration i_iteration, tMainLoopEnd i_end, void* i_state);
}

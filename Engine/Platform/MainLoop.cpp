/*
 * Runs the iteration until it returns false, then the end callback, on one shared i_state.
 */
#include "Engine/Platform/MainLoop.h"

std::int32_t quellon::Platform::RunMainLoop(const tMainLoopIteration i_iteration, const tMainLoopEnd i_end, void* const i_state)
{
	std::int32_t exitCode = 0;
	while (i_iteration(i_state, exitCode))
	{
	}
	i_end(i_state);
	return exitCode;
}

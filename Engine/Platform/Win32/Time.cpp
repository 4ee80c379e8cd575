/*
 * Wraps the Win32 performance counter and its rate, so that a difference in ticks divided by the
 * ticks per second gives seconds; a failed system call returns false and leaves the output
 * argument unwritten.
 */
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Win32/Win32Internal.h"

bool quellon::Platform::QueryPerformanceFrequency(std::uint64_t& o_ticksPerSecond)
{
	QUELLON_INJECT_FAULT("QueryPerformanceFrequency", ERROR_INVALID_FUNCTION, false);
	LARGE_INTEGER frequency{};
	if (!::QueryPerformanceFrequency(&frequency))
	{
		return false;
	}
	o_ticksPerSecond = static_cast<std::uint64_t>(frequency.QuadPart);
	return true;
}

bool quellon::Platform::QueryPerformanceCounter(std::uint64_t& o_ticks)
{
	LARGE_INTEGER counter{};
	if (!::QueryPerformanceCounter(&counter))
	{
		return false;
	}
	o_ticks = static_cast<std::uint64_t>(counter.QuadPart);
	return true;
}

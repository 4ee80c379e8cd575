/*
 * Elapsed seconds are the difference of two counter readings divided by the frequency.
 */
#pragma once

#include <cstdint>

namespace quellon::Platform
{
	// The monotonic high-resolution counter
	bool QueryPerformanceFrequency(std::uint64_t& o_ticksPerSecond);
	bool QueryPerformanceCounter(std::uint64_t& o_ticks);
}

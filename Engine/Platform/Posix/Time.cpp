// The performance counter: the monotonic clock in nanoseconds
#include "Engine/Platform/Time.h"
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Types.h"

#include <cerrno>
#include <time.h>

namespace quellon::Platform
{
	bool QueryPerformanceFrequency(std::uint64_t& o_ticksPerSecond)
	{
		QUELLON_INJECT_FAULT("QueryPerformanceFrequency", EINVAL, false);
		// Must match the nanosecond unit that QueryPerformanceCounter builds, or times computed
		// from the two would be wrong.
		o_ticksPerSecond = 1'000'000'000u;
		return true;
	}

	bool QueryPerformanceCounter(std::uint64_t& o_ticks)
	{
		timespec now{};
		if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
		{
			SetLastError(static_cast<std::uint32_t>(errno));
			return false;
		}
		// 2 s and 5 ns give 2'000'000'005. Seconds are widened first, so the product is taken in
		// 64 bits.
		o_ticks = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
		return true;
	}
}

#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>

// The time base: the frequency of the high-resolution counter that every tick-to-second
// conversion uses
namespace quellon::Time
{
	// 0 until Initialize succeeded
	extern std::uint64_t ticksPerSecond;

	cResultCode Initialize();

	// Ticks and frequency as double, the quotient as float
	float ConvertTicksToSeconds(std::uint64_t i_ticks);
}

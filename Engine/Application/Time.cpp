/*
 * Reads the counter's frequency once and divides tick counts by it, so Initialize must succeed
 * before the first conversion.
 */
#include "Engine/Application/Time.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Types.h"

std::uint64_t quellon::Time::ticksPerSecond = 0;

quellon::cResultCode quellon::Time::Initialize()
{
	std::uint64_t frequency = 0;
	if (!Platform::QueryPerformanceFrequency(frequency))
	{
		const auto errorCode = Platform::GetLastError();
		Log::Message(QUELLON_PLATFORM_NAME " failed to query performance frequency: %s", System::GetLastErrorText(errorCode).c_str());
		return ResultCodes::Failure;
	}
	if (frequency == 0)
	{
		Log::Message("This hardware doesn't support high resolution performance counters!");
		return ResultCodes::Failure;
	}
	// Stored only after both checks, so a failed call leaves the previous value.
	ticksPerSecond = frequency;
	Log::Message("Initialized time");
	return ResultCodes::Success;
}

float quellon::Time::ConvertTicksToSeconds(const std::uint64_t i_ticks)
{
	// Double keeps apart large tick counts that float would round together above 2^24; 1500 ticks
	// at 1000 per second give 1.5.
	return static_cast<float>(static_cast<double>(i_ticks) / static_cast<double>(ticksPerSecond));
}

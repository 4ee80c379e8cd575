// A counter that only moves when the test moves it
#include "Engine/Platform/Test/TestState.h"
#include "Engine/Platform/Time.h"

#include <atomic>

namespace
{
	// One tick is a microsecond at this rate, so advancing the counter by 16000 passes 16 ms.
	constexpr std::uint64_t s_defaultFrequency = 1000000;
	// Atomics replace the shared lock here. The two values are independent: a reader on another
	// thread may see a new frequency with the old counter.
	std::atomic<std::uint64_t> s_frequency = s_defaultFrequency;
	std::atomic<std::uint64_t> s_counter = 0;
}

bool quellon::Platform::QueryPerformanceFrequency(std::uint64_t& o_ticksPerSecond)
{
	// On an armed failure the output keeps whatever the caller had in it.
	if (Test::TakeArmedFailure(Test::eOperation::QueryPerformanceFrequency))
	{
		return false;
	}
	o_ticksPerSecond = s_frequency.load();
	return true;
}

bool quellon::Platform::QueryPerformanceCounter(std::uint64_t& o_ticks)
{
	o_ticks = s_counter.load();
	return true;
}

void quellon::Platform::Test::SetPerformanceFrequency(const std::uint64_t i_ticksPerSecond)
{
	s_frequency.store(i_ticksPerSecond);
}

void quellon::Platform::Test::SetPerformanceCounter(const std::uint64_t i_ticks)
{
	s_counter.store(i_ticks);
}

void quellon::Platform::Test::AdvancePerformanceCounter(const std::uint64_t i_ticks)
{
	// A single atomic step, so advances from several threads all count; the sum wraps around at 64
	// bits.
	s_counter.fetch_add(i_ticks);
}

void quellon::Platform::Test::ResetTime()
{
	s_frequency.store(s_defaultFrequency);
	s_counter.store(0);
}

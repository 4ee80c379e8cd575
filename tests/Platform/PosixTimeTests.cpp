// The counter on Linux: the monotonic clock itself
#include "Engine/Platform/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;

	TEST(TimeTests, TheCounterIsTheMonotonicClockInNanoseconds)
	{
		std::uint64_t frequency = 0;
		ASSERT_TRUE(QueryPerformanceFrequency(frequency));
		EXPECT_EQ(frequency, 1'000'000'000u);

		// The monotonic clock, read between two readings of the standard library's steady clock
		const auto toNanoseconds = [](const std::chrono::steady_clock::time_point i_time)
		{
			return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(i_time.time_since_epoch()).count());
		};
		const std::uint64_t before = toNanoseconds(std::chrono::steady_clock::now());
		std::uint64_t first = 0;
		ASSERT_TRUE(QueryPerformanceCounter(first));
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		std::uint64_t second = 0;
		ASSERT_TRUE(QueryPerformanceCounter(second));
		const std::uint64_t after = toNanoseconds(std::chrono::steady_clock::now());
		EXPECT_LE(before, first);
		EXPECT_GE(second - first, 20'000'000u);
		EXPECT_LE(second, after);
	}
}

#pragma once

#include <cstdint>
#include <functional>

namespace quellon::TestSupport
{
	// Asks the condition every i_intervalMilliseconds until it holds (true) or the time-out passed
	// (false; the condition is asked one last time at the end)
	bool WaitUntil(const std::function<bool()>& i_condition, std::uint32_t i_timeoutMilliseconds, std::uint32_t i_intervalMilliseconds = 10);
}

/*
 * Polls a condition against a steady-clock deadline, sleeping between tries; the last call after
 * the deadline decides, so even a time-out of 0 asks once.
 */
#include "tests/Support/Waiting.h"

#include <chrono>
#include <thread>

namespace quellon::TestSupport
{
	bool WaitUntil(const std::function<bool()>& i_condition, const std::uint32_t i_timeoutMilliseconds, const std::uint32_t i_intervalMilliseconds)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(i_timeoutMilliseconds);
		while (std::chrono::steady_clock::now() < deadline)
		{
			if (i_condition())
			{
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(i_intervalMilliseconds));
		}
		return i_condition();
	}
}

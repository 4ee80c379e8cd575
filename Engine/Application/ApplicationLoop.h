#pragma once

#include "Engine/Application/iApplication.h"

#include <cstdint>

namespace quellon::Application
{
	// Each slice of the wait for a submit slot; an exit request is seen between slices
	inline constexpr std::uint32_t SubmitSlotWaitMilliseconds = 250;
	// The longest slice of the wait for a paced frame's time; an exit request is seen between slices
	inline constexpr std::uint64_t PacingSliceMilliseconds = 10;
	// The most steps that one iteration runs
	inline constexpr unsigned int MaxSimulationStepsPerIteration = 5;

	// What the application loop thread runs: the loop of the application object behind the pointer.
	// A loop that ended without an exit request has failed fatally and no frame will come any more,
	// so the main window is then closed with exit code 1, the way Exit closes it; otherwise the main
	// thread would wait for a frame forever.
	void ApplicationLoopThreadEntry(void* io_application);
}

#include "Engine/Application/ApplicationLoop.h"

#include "Engine/Application/Time.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/UserMessage.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/Time.h"

#include <chrono>
#include <thread>

void quellon::Application::ApplicationLoopThreadEntry(void* const io_application)
{
	auto& application = *static_cast<iApplication*>(io_application);
	application.RunApplicationLoop();
	if (!application.exitRequested)
	{
		Log::Message("The application loop ended after a failure, so the main window is closed with exit code 1");
		application.Exit(1);
	}
}

bool quellon::Application::iApplication::WaitForTheNextFrame(std::uint64_t& io_nextFrameTicks)
{
	// The pace first: an end asked for during it leaves the submit slot to whoever holds it
	if (const std::uint64_t period = framePeriodTicks; period != 0)
	{
		// Short slices, so that an end asked for meanwhile is seen at once whatever the rate
		std::uint64_t now = 0;
		Platform::QueryPerformanceCounter(now);
		const auto ticksPerSecond = static_cast<std::uint64_t>(Time::ticksPerSecond);
		while ((now < io_nextFrameTicks) && !exitRequested)
		{
			// Rounded up: a frame never comes early, and the next one's time doesn't move with the lateness
			const std::uint64_t remainingMilliseconds = (((io_nextFrameTicks - now) * 1000) + ticksPerSecond - 1) / ticksPerSecond;
			std::this_thread::sleep_for(
				std::chrono::milliseconds((remainingMilliseconds < PacingSliceMilliseconds) ? remainingMilliseconds : PacingSliceMilliseconds));
			Platform::QueryPerformanceCounter(now);
		}
		if (exitRequested)
		{
			return false;
		}
		// A frame that came late shortens the next wait; one more than a period late starts the count afresh
		io_nextFrameTicks += period;
		if (io_nextFrameTicks < now)
		{
			io_nextFrameTicks = now;
		}
	}

	// Once the end was asked for (Escape's Exit in the previous iteration), the main thread takes
	// no more frames, so a slot that isn't free now never will be: don't sit out a whole slice
	auto waitResult = Graphics::WaitForSubmitSlot(exitRequested ? 0 : SubmitSlotWaitMilliseconds);
	while ((waitResult == ResultCodes::TimedOut) && !exitRequested)
	{
		waitResult = Graphics::WaitForSubmitSlot(SubmitSlotWaitMilliseconds);
	}
	if (waitResult.IsFailure())
	{
		if (!exitRequested)
		{
			Log::Error("Failed to wait for graphics data for a new frame to be submittable");
			UserMessage::Show("Something unexpected went wrong and rendering can't continue (the application will now exit)");
		}
		return false;
	}
	return true;
}

void quellon::Application::iApplication::RunApplicationLoop()
{
	std::uint64_t previousTicks = 0;
	Platform::QueryPerformanceCounter(previousTicks);
	ticksAtIterationStart = previousTicks;

	const float stepPeriod = GetSimulationStepPeriod();
	const auto ticksPerSecond = static_cast<double>(Time::ticksPerSecond);
	// Both rounded to the nearest tick
	const auto stepTicks = static_cast<std::uint64_t>((static_cast<double>(stepPeriod) * ticksPerSecond) + 0.5);
	const auto maxElapsedTicks = static_cast<std::uint64_t>((ticksPerSecond * 0.5) + 0.5);
	std::uint64_t simulationTime = simulationTicks;
	std::uint64_t accumulatedTicks = 0;
	std::uint64_t realTicksCounted = 0;

	if (exitRequested)
	{
		return;
	}
	std::uint64_t nextFrameTicks = previousTicks;
	while (true)
	{
		// Before anything of the frame is read: the frame's time, then the record, which is free once
		// the main thread has shown the previous frame; so the input, the steps and the data below
		// are as fresh as they can be when this frame is drawn
		if (!WaitForTheNextFrame(nextFrameTicks))
		{
			return;
		}

		std::uint64_t now = 0;
		Platform::QueryPerformanceCounter(now);
		ticksAtIterationStart = now;
		// A stall (a paused process, a dragged window) counts as half a second at most
		std::uint64_t elapsedTicks = now - previousTicks;
		if (elapsedTicks > maxElapsedTicks)
		{
			elapsedTicks = maxElapsedTicks;
		}
		realTicksCounted += elapsedTicks;
		const auto scaledElapsedTicks = static_cast<std::uint64_t>(static_cast<float>(elapsedTicks) * timeScale);

		UpdateFromTime(Time::ConvertTicksToSeconds(elapsedTicks));
		UpdateFromInput();

		accumulatedTicks += scaledElapsedTicks;
		unsigned int stepCount = 0;
		// What five steps leave stays for later iterations
		while ((accumulatedTicks >= stepTicks) && (stepCount < MaxSimulationStepsPerIteration))
		{
			UpdateSimulationFromTime(stepPeriod);
			simulationTime += stepTicks;
			simulationTicks = simulationTime;
			accumulatedTicks -= stepTicks;
			++stepCount;
		}
		if (stepCount > 0)
		{
			UpdateSimulationFromInput();
		}

		const float realSeconds = Time::ConvertTicksToSeconds(realTicksCounted);
		SubmitRenderData(realSeconds, Time::ConvertTicksToSeconds(accumulatedTicks));
		Graphics::SetElapsedTime(realSeconds, Time::ConvertTicksToSeconds(simulationTime + accumulatedTicks));
		Graphics::SignalFrameSubmitted();

		previousTicks = now;
		if (exitRequested)
		{
			return;
		}
	}
}

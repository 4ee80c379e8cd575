#pragma once

// An application that the tests steer: what its slots answer, and what it does on the loop thread
// in each iteration, plus access to the framework state that only a derived application can reach
#include "Engine/Application/iApplication.h"
#include "Engine/Platform/Test/TestPlatform.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quellon::Tests
{
	inline constexpr const char* TestWindowTitle = "Loop test -- window";
	inline constexpr const char* TestWindowClassName = "Loop test main window class";

	// What one loop iteration called, in order: T UpdateFromTime, I UpdateFromInput, S one
	// simulation step, F UpdateSimulationFromInput, R SubmitRenderData
	struct sIteration
	{
		std::string calls;
		float secondsFromTime = -1.0f;
		std::vector<float> stepLengths;
		float submittedRealSeconds = -1.0f;
		float submittedAccumulatedSeconds = -1.0f;
	};

	class cTestApplication : public Application::iApplication
	{
	public:
		cTestApplication() = default;
		~cTestApplication() override = default;

		// Answers of the main thread slots
		std::uint16_t defaultWidth = 512, defaultHeight = 512;
		cResultCode initializeResult = ResultCodes::Success;
		cResultCode cleanUpResult = ResultCodes::Success;
		const std::uint16_t* largeIcon = nullptr;
		const std::uint16_t* smallIcon = nullptr;
		// Null for the framework's default
		const char* logFileName = nullptr;
		// Run on the loop thread with the 1-based number of the iteration
		std::function<void(cTestApplication&, unsigned int)> onUpdateFromInput;
		std::function<void(cTestApplication&, unsigned int)> onSubmitRenderData;

		// What the main thread slots saw
		unsigned int initializeCount = 0, cleanUpCount = 0;
		// The main window as it was when CleanUp ran (before the framework destroys it)
		bool hadWindowAtCleanUp = false;
		Platform::Test::sWindowState windowAtCleanUp;

		// What the loop thread did; safe to read once the loop has ended
		std::vector<sIteration> GetIterations() const;
		unsigned int GetStepPeriodQueryCount() const;
		// Blocks until the loop is at least in that iteration's UpdateFromInput
		void WaitForIteration(unsigned int i_iteration) const;

		// Framework state for the tests
		void RequestExit() { exitRequested = true; }
		bool IsExitRequested() const { return exitRequested; }
		void CallExit(const std::int32_t i_exitCode) { Exit(i_exitCode); }
		void SetTimeScale(const float i_timeScale) { timeScale = i_timeScale; }
		std::uint64_t GetSimulationTicks() const { return simulationTicks; }
		std::uint64_t GetTicksAtIterationStart() const { return ticksAtIterationStart; }
		void SetFramePeriodTicks(const std::uint64_t i_ticks) { framePeriodTicks = i_ticks; }
		// The counter at the start of each iteration, as the loop saw it; safe to read once the loop has ended
		std::vector<std::uint64_t> GetIterationStartTicks() const;
		std::int32_t GetExitCode() const { return exitCode; }
		Platform::tAtom GetMainWindowClass() const { return mainWindowClass; }
		// The window and its class as InitializeAll makes them, without the rest of the start-up
		cResultCode CreateMainWindow();
		// Occupies the loop thread object with a thread that runs until ReleaseBlockingThread, so the
		// framework's own start of the loop fails, or its wait for the loop's end times out
		cResultCode StartBlockingThread();
		void ReleaseBlockingThread();
		cResultCode WaitForLoopThread(std::uint32_t i_timeoutMilliseconds) { return applicationLoopThread.WaitForExit(i_timeoutMilliseconds); }

	private:
		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override;
		float GetSimulationStepPeriod() const override;
		void UpdateFromInput() override;
		void UpdateFromTime(float i_secondCountToIntegrate) override;
		void UpdateSimulationFromInput() override;
		void UpdateSimulationFromTime(float i_elapsedSecondCount_sinceLastUpdate) override;
		void SubmitRenderData(float i_elapsedSecondCount_systemTime, float i_elapsedSecondCount_sinceLastSimulationUpdate) override;
		cResultCode Initialize() override;
		cResultCode CleanUp() override;
		const char* GetWindowTitle() const override { return TestWindowTitle; }
		const char* GetWindowClassName() const override { return TestWindowClassName; }
		const std::uint16_t* GetLargeIconResource() const override { return largeIcon; }
		const std::uint16_t* GetSmallIconResource() const override { return smallIcon; }
		const char* GetLogFileName() const override { return logFileName ? logFileName : iApplication::GetLogFileName(); }

		sIteration& CurrentIteration();

		mutable std::mutex m_mutex;
		mutable std::condition_variable m_changed;
		std::vector<sIteration> m_iterations;
		std::vector<std::uint64_t> m_iterationStartTicks;
		unsigned int m_inputIteration = 0;
		mutable unsigned int m_stepPeriodQueryCount = 0;
		bool m_isBlockingThreadReleased = false;
	};

	// Whether one of the lines starts with the text
	bool HasLineStartingWith(const std::vector<std::string>& i_lines, const std::string& i_start);
	// Index of the first line starting with the text, or -1
	std::ptrdiff_t FindLineStartingWith(const std::vector<std::string>& i_lines, const std::string& i_start);
}

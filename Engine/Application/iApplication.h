#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Foundation/Sync/cThread.h"
#include "Engine/Platform/Types.h"

#include <atomic>
#include <cstdint>

namespace quellon::Application
{
	struct sStartupArguments
	{
		Platform::tInstance instance = nullptr;
		// Carried along, read by nothing
		const char* commandLine = nullptr;
		// Passed to ShowWindow for the main window
		std::int32_t showCommand = 0;
	};

	namespace MainWindow
	{
		std::intptr_t Procedure(Platform::tWindow i_window, std::uint32_t i_message, std::uintptr_t i_wParam, std::intptr_t i_lParam);
	}
	void ApplicationLoopThreadEntry(void* io_application);

	// The base of an application: owns the framework's state and declares what the framework calls
	// on the main thread and on the application loop thread
	class iApplication
	{
	public:
		iApplication() = default;
		iApplication(const iApplication&) = delete;
		iApplication& operator=(const iApplication&) = delete;

		// Slots, in this order
		// Destroys a main window and unregisters a class that are still there
		virtual ~iApplication() = 0;
		// Main thread: 512 x 512 unless overridden
		virtual void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const;
		// Application loop thread, once when the loop starts: 1/15 s unless overridden
		virtual float GetSimulationStepPeriod() const;
		// Application loop thread, once per iteration
		virtual void UpdateFromInput();
		virtual void UpdateFromTime(float i_secondCountToIntegrate);
		// Application loop thread, once after an iteration that ran at least one simulation step
		virtual void UpdateSimulationFromInput();
		// Application loop thread, once per simulation step
		virtual void UpdateSimulationFromTime(float i_elapsedSecondCount_sinceLastUpdate);
		// Application loop thread, once per iteration, between the wait for a submit slot and the signal
		virtual void SubmitRenderData(float i_elapsedSecondCount_systemTime, float i_elapsedSecondCount_sinceLastSimulationUpdate);
		// Main thread
		virtual cResultCode Initialize() = 0;
		virtual cResultCode CleanUp() = 0;
		virtual const char* GetWindowTitle() const = 0;
		virtual const char* GetWindowClassName() const = 0;
		// Null for the system's default application icon
		virtual const std::uint16_t* GetLargeIconResource() const;
		virtual const std::uint16_t* GetSmallIconResource() const;
		// Main thread, once, before the log opens: the application's log file in the working
		// directory, a string that lives as long as the program; Log::DefaultFileName unless overridden
		virtual const char* GetLogFileName() const;
		// Main thread, when the system ends the session (Windows) and the process ends right after:
		// the loop thread has been stopped or waited for, and the log is still open. What must
		// reach the disk goes there now, since no clean-up follows; nothing unless overridden.
		virtual void FinishBeforeTheSessionEnds();

		// Main thread, once, before the message loop; stops at the first failing step
		cResultCode InitializeAll(const sStartupArguments& i_arguments);
		// Main thread, once, after the message loop or a failed initialization; runs every step
		// and returns the first failure
		cResultCode CleanUpAll();

		// Any thread, the application loop thread above all (a status line): sets the main window's
		// title text (UTF-8), waiting at most i_timeoutMilliseconds for the main thread, which owns
		// the window, to take it. False, with the title as it was and nothing logged, when there is
		// no main window (yet, or any more), the text is null, or the main thread didn't answer in
		// time (it is busy: try again in a later iteration).
		bool SetTitleText(const char* i_text, std::uint32_t i_timeoutMilliseconds = 100) const;

		// Window data that the derived application may read
		Platform::tWindow GetMainWindow() const { return mainWindow.load(); }
		std::uint16_t GetResolutionWidth() const { return windowResolutionWidth; }
		std::uint16_t GetResolutionHeight() const { return windowResolutionHeight; }

		// The main window's procedure and the loop thread reach the framework's state through these
		friend std::intptr_t MainWindow::Procedure(Platform::tWindow, std::uint32_t, std::uintptr_t, std::intptr_t);
		friend void ApplicationLoopThreadEntry(void* io_application);

	protected:
		// For the derived application, on the application loop thread: closes the main window
		// synchronously (which ends the program with i_exitCode) and ends the loop after this iteration
		void Exit(std::int32_t i_exitCode);
		// Main thread, in CleanUp: false when the loop thread didn't stop in time and may still
		// use what it used
		bool HasLoopThreadEnded() const { return !applicationLoopThread.IsRunning(); }

	private:
		void RunApplicationLoop();
		// Waits for the frame's time and then for a free render record; false when the loop must end
		// (an exit request, or a failed wait, which is logged)
		bool WaitForTheNextFrame(std::uint64_t& io_nextFrameTicks);
		cResultCode CleanUpMainWindow();
		// Sets exitRequested and waits up to 5000 milliseconds for the loop thread, answering what it
		// sends to this thread meanwhile
		cResultCode StopApplicationLoopThread();
		// The session ends and the system ends the process soon after the window answers: the
		// loop thread stops, the log is closed, and the process ends at once with exitCode
		[[noreturn]] void EndWithTheSession();

		// Fields, in declaration order
	protected:
		std::uint64_t ticksAtInitialization = 0;
		// Written only by the application loop thread
		std::uint64_t ticksAtIterationStart = 0;
		std::uint64_t simulationTicks = 0;
		Sync::cThread applicationLoopThread;
		float timeScale = 1.0f;
		// The pace that the loop thread keeps between frames, in ticks of the counter; 0 for none.
		// Set by InitializeAll before the loop starts.
		std::uint64_t framePeriodTicks = 0;
		// Set once by either thread, never cleared
		std::atomic<bool> exitRequested = false;
		// Written by the window procedure on the main thread, read by Exit on the loop thread
		std::atomic<Platform::tWindow> mainWindow = nullptr;
		Platform::tAtom mainWindowClass = 0;
		Platform::tInstance instance = nullptr;
		// Written by Exit on the loop thread, read when the window is destroyed on the main thread;
		// the close box can destroy it while Exit runs, so it is atomic too
		std::atomic<std::int32_t> exitCode = 0;
		std::uint16_t windowResolutionWidth = 0;
		std::uint16_t windowResolutionHeight = 0;
	};
}

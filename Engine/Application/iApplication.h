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
		const char* commandLine = nullptr;
		std::int32_t showCommand = 0;
	};

	// The base of an application: owns the framework's state and declares what the framework calls
	// on the main thread and on the application loop thread
	class iApplication
	{
	public:
		// Slots, in this order
		virtual ~iApplication() = 0;
		virtual void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const;
		virtual float GetSimulationStepPeriod() const;
		virtual void UpdateFromInput();
		virtual void UpdateFromTime(float i_secondCountToIntegrate);
		virtual void UpdateSimulationFromInput();
		virtual void UpdateSimulationFromTime(float i_elapsedSecondCount_sinceLastUpdate);
		virtual void SubmitRenderData(float i_elapsedSecondCount_systemTime, float i_elapsedSecondCount_sinceLastSimulationUpdate);
		virtual cResultCode Initialize() = 0;
		virtual cResultCode CleanUp() = 0;
		virtual const char* GetWindowTitle() const = 0;
		virtual const char* GetWindowClassName() const = 0;
		virtual const std::uint16_t* GetLargeIconResource() const;
		virtual const std::uint16_t* GetSmallIconResource() const;

		// Main thread, once, before the message loop
		cResultCode InitializeAll(const sStartupArguments& i_arguments);
		// Main thread, once, after the message loop or a failed initialization
		cResultCode CleanUpAll();

		// Window data that the derived application may read
		Platform::tWindow GetMainWindow() const { return mainWindow; }
		std::uint16_t GetResolutionWidth() const { return windowResolutionWidth; }
		std::uint16_t GetResolutionHeight() const { return windowResolutionHeight; }

		// The main window's procedure and the loop thread reach the framework's state through these
		friend std::intptr_t MainWindowProcedure(Platform::tWindow, std::uint32_t, std::uintptr_t, std::intptr_t);
		friend std::uint32_t ApplicationLoopThreadEntry(void* io_application);

	protected:
		// For the derived application, on the application loop thread: closes the main window
		// synchronously (which ends the program with i_exitCode) and ends the loop after this iteration
		void Exit(std::int32_t i_exitCode);

	private:
		void RunApplicationLoop();
		cResultCode CleanUpMainWindow();

		// Fields, in declaration order
	protected:
		std::uint64_t ticksAtInitialization = 0;
		std::uint64_t ticksAtIterationStart = 0;
		std::uint64_t simulationTicks = 0;
		Sync::cThread applicationLoopThread;
		float timeScale = 1.0f;
		std::atomic<bool> exitRequested = false;
		// Written by the window procedure on the main thread, read by Exit on the loop thread
		std::atomic<Platform::tWindow> mainWindow = nullptr;
		Platform::tAtom mainWindowClass = 0;
		Platform::tInstance instance = nullptr;
		std::int32_t exitCode = 0;
		std::uint16_t windowResolutionWidth = 0;
		std::uint16_t windowResolutionHeight = 0;
	};
}

// Bringing every subsystem up in its fixed order, and tearing everything down again
#include "Engine/Application/ApplicationLoop.h"
#include "Engine/Application/MainWindow.h"
#include "Engine/Application/Settings.h"
#include "Engine/Application/Time.h"
#include "Engine/Application/iApplication.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/UserMessage.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Window.h"

namespace
{
	constexpr std::uint32_t s_loopThreadExitWaitMilliseconds = 5000;
	// While the main thread waits for the loop thread it still answers what that thread sends it
	// (a close from Exit that raced with the window's own end), so the two never wait for each other
	constexpr std::uint32_t s_loopThreadExitWaitSliceMilliseconds = 50;
}

quellon::cResultCode quellon::Application::iApplication::InitializeAll(const sStartupArguments& i_arguments)
{
	// Until the start has succeeded, an end of the session ends the process as a failed start does
	exitCode = 1;
	Log::SetFileName(GetLogFileName());
	if (const auto result = Log::Initialize(); result.IsFailure())
	{
		return result;
	}
	if (const auto result = Time::Initialize(); result.IsFailure())
	{
		return result;
	}
	Platform::QueryPerformanceCounter(ticksAtInitialization);
	// Every key going down or up is queued from now on, by a thread of the platform's own. Started
	// before the window and the graphics driver: a reader thread started after the driver's threads
	// made LeakSanitizer's check at the exit crash in about one run in three.
	if (const char* why = nullptr; !Platform::StartKeyTransitions(&why))
	{
		Log::Error("Keys are only polled once a frame, so a key that goes down and up between two frames is lost: %s", why);
	}
	instance = i_arguments.instance;
	{
		const auto* const smallIcon = GetSmallIconResource();
		const auto* const largeIcon = GetLargeIconResource();
		const char* const className = GetWindowClassName();
		if (const auto result = MainWindow::Register(instance, className, largeIcon, smallIcon, mainWindowClass); result.IsFailure())
		{
			return result;
		}
	}
	// Each setting that can't be read only means that its default stays
	std::uint16_t width = 0, height = 0;
	GetDefaultResolution(width, height);
	std::int32_t framesPerSecond = -1;
	{
		std::uint16_t setting = 0;
		if (Settings::ReadResolutionWidth(setting).IsSuccess())
		{
			width = setting;
		}
		if (Settings::ReadResolutionHeight(setting).IsSuccess())
		{
			height = setting;
		}
		if (Settings::ReadFrameRate(setting).IsSuccess())
		{
			framesPerSecond = setting;
		}
	}
	if (const auto result = MainWindow::Create(instance, GetWindowTitle(), mainWindowClass, width, height, *this, mainWindow); result.IsFailure())
	{
		return result;
	}
	windowResolutionWidth = width;
	windowResolutionHeight = height;
	Platform::ShowWindow(mainWindow, i_arguments.showCommand);

	UserMessage::ownerWindow = mainWindow.load();
	{
		Graphics::sInitializationParameters parameters;
		parameters.mainWindow = mainWindow;
		parameters.instance = instance;
		parameters.framesPerSecond = framesPerSecond;
		if (const auto result = Graphics::Initialize(parameters); result.IsFailure())
		{
			return result;
		}
		const std::uint32_t timerRate = Graphics::GetTimerFrameRate();
		framePeriodTicks = (timerRate != 0) ? ((static_cast<std::uint64_t>(Time::ticksPerSecond) + (timerRate / 2)) / timerRate) : 0;
	}
	if (const auto result = Initialize(); result.IsFailure())
	{
		return result;
	}
	// Before the loop runs, since the loop's own Exit sets it
	exitCode = 0;
	// Last, so that everything the loop uses exists before it runs
	if (const auto result = applicationLoopThread.Start(this, ApplicationLoopThreadEntry); result.IsFailure())
	{
		exitCode = 1;
		Log::Error("The application loop thread couldn't be started");
		return result;
	}
	return ResultCodes::Success;
}

quellon::cResultCode quellon::Application::iApplication::StopApplicationLoopThread()
{
	auto result = ResultCodes::Success;
	exitRequested = true;
	if (applicationLoopThread.IsRunning())
	{
		auto waitResult = ResultCodes::TimedOut;
		for (std::uint32_t waited = 0; (waited < s_loopThreadExitWaitMilliseconds) && (waitResult == ResultCodes::TimedOut);
			waited += s_loopThreadExitWaitSliceMilliseconds)
		{
			waitResult = applicationLoopThread.WaitForExit(s_loopThreadExitWaitSliceMilliseconds);
			Platform::DispatchSentMessages();
		}
		if (waitResult == ResultCodes::TimedOut)
		{
			Log::Error("The application loop thread didn't exit after waiting %u milliseconds", s_loopThreadExitWaitMilliseconds);
		}
		ResultCodes::KeepFirstFailure(result, waitResult);
	}
	return result;
}

quellon::cResultCode quellon::Application::iApplication::CleanUpAll()
{
	auto result = ResultCodes::Success;
	ResultCodes::KeepFirstFailure(result, StopApplicationLoopThread());
	ResultCodes::KeepFirstFailure(result, CleanUp());
	ResultCodes::KeepFirstFailure(result, Graphics::CleanUp());
	UserMessage::ownerWindow = nullptr;
	ResultCodes::KeepFirstFailure(result, CleanUpMainWindow());
	ResultCodes::KeepFirstFailure(result, Log::CleanUp());
	return result;
}

void quellon::Application::iApplication::EndWithTheSession()
{
	Log::Message(QUELLON_PLATFORM_NAME " is ending the session, so the program ends with it");
	static_cast<void>(StopApplicationLoopThread());
	FinishBeforeTheSessionEnds();
	// The system may end the process at any moment once this returns, in the middle of whatever
	// comes next, so nothing comes next: the log is closed and the process ends here
	Log::EndForImmediateExit(true);
	Platform::EndProcessNow(exitCode);
}

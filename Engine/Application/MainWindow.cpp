/*
 * Registers the main window's class, creates and sizes the window, answers its messages and takes
 * both down again. The application object ties these together: Create hands its address to the
 * platform, Procedure stores it in the window's user data on NcCreate, and later messages fetch it
 * from there. Closing leads through NcDestroy, which clears the application's handle and posts the
 * Quit that ends the main loop. Register has to come before Create, and the window has to go
 * before its class.
 */
#include "Engine/Application/MainWindow.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Window.h"

namespace
{
	// Reads the last error at the moment of the call, so call it before any other platform call
	// that could overwrite that error.
	std::string GetLastErrorText()
	{
		return quellon::System::GetLastErrorText(quellon::Platform::GetLastError());
	}
}

quellon::cResultCode quellon::Application::MainWindow::Register(const Platform::tInstance i_instance, const char* const i_className,
	const std::uint16_t* const i_largeIcon, const std::uint16_t* const i_smallIcon, Platform::tAtom& o_class)
{
	Platform::sWindowClass windowClass;
	windowClass.className = i_className;
	// Procedure casts the creation parameter to iApplication and dereferences it on NcCreate, so
	// every window of this class must be created with such a pointer.
	windowClass.procedure = Procedure;
	windowClass.instance = i_instance;
	windowClass.largeIcon = i_largeIcon;
	windowClass.smallIcon = i_smallIcon;
	o_class = Platform::RegisterWindowClass(windowClass);
	if (o_class == 0)
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to register the main window class: %s", GetLastErrorText().c_str());
		return ResultCodes::Failure;
	}
	Log::Message("Registered main window class \"%s\"", i_className);
	return ResultCodes::Success;
}

quellon::cResultCode quellon::Application::MainWindow::Create(const Platform::tInstance i_instance, const char* const i_title, const Platform::tAtom i_class,
	const std::uint16_t i_width, const std::uint16_t i_height, iApplication& io_application, std::atomic<Platform::tWindow>& o_window)
{
	// Procedure handles NcCreate inside this call. InitializeAll passes the application's own
	// mainWindow as o_window, so the handle is already there when this assignment stores it again.
	o_window = Platform::CreateWindow(i_class, i_title, Platform::eWindowStyle::Main, i_instance, &io_application);
	if (o_window.load() == nullptr)
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to create the main window: %s", GetLastErrorText().c_str());
		return ResultCodes::Failure;
	}
	Log::Message("Created main window \"%s\"", i_title);

	auto result = ResultCodes::Success;
	Platform::sRect outer, client;
	if (!Platform::GetWindowRect(o_window, outer))
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to get the coordinates of the main window: %s", GetLastErrorText().c_str());
		result = ResultCodes::Failure;
	}
	else if (!Platform::GetClientRect(o_window, client))
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to get the dimensions of the main window's client area:: %s", GetLastErrorText().c_str());
		result = ResultCodes::Failure;
	}
	else
	{
		// The client rectangle starts at 0, 0, so its right and bottom are the current client size;
		// whatever the frame adds to it stays
		const std::int32_t outerWidth = (outer.right - outer.left) - client.right + i_width;
		// For example, an outer height of 639 around a client height of 600 means 39 for the
		// frame, so a requested 720 gives an outer height of 759.
		const std::int32_t outerHeight = (outer.bottom - outer.top) - client.bottom + i_height;
		if (Platform::MoveWindow(o_window, outer.left, outer.top, outerWidth, outerHeight, true))
		{
			Log::Message("Set main window resolution to %u x %u", static_cast<unsigned int>(i_width), static_cast<unsigned int>(i_height));
		}
		else
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to resize the main window to a resolution of %u x %u: %s", static_cast<unsigned int>(i_width),
				static_cast<unsigned int>(i_height), GetLastErrorText().c_str());
			result = ResultCodes::Failure;
		}
	}
	// Destroy's own result is dropped, so the caller gets the sizing failure.
	if (result.IsFailure())
	{
		// A failed creation never leaves a window behind
		Destroy(o_window);
	}
	return result;
}

quellon::cResultCode quellon::Application::MainWindow::Destroy(std::atomic<Platform::tWindow>& io_window)
{
	// NcDestroy runs inside this call and clears the application's mainWindow. On failure
	// io_window isn't touched here.
	if (!Platform::DestroyWindow(io_window.load()))
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to destroy the main window: %s", GetLastErrorText().c_str());
		return ResultCodes::Failure;
	}
	Log::Message("Destroyed main window");
	io_window = nullptr;
	return ResultCodes::Success;
}

// The user data is null until NcCreate has stored the application, so the later cases check it
// before use.
std::intptr_t quellon::Application::MainWindow::Procedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
	const std::intptr_t i_lParam)
{
	switch (i_message)
	{
	case Platform::Messages::NcCreate:
	{
		const auto& createStruct = *reinterpret_cast<const Platform::sCreateStruct*>(i_lParam);
		auto& application = *static_cast<iApplication*>(createStruct.creationParameter);
		application.mainWindow = i_window;
		// A previous user data of 0 also returns 0, so only a last error tells a failure apart
		Platform::SetLastError(0);
		if ((Platform::SetWindowUserData(i_window, &application) == nullptr) && (Platform::GetLastError() != 0))
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to set the main window's user data: %s", GetLastErrorText().c_str());
			application.mainWindow = nullptr;
			// Makes the creation fail
			return 0;
		}
		// The default handling still has to run, since its nonzero result lets the creation go on.
		return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
	}
	case Platform::Messages::Close:
		// Whatever closes it (Escape, the close box, a request), the run is ending from here on: a
		// SIGTERM or SIGHUP that comes during the clean-up is part of this ending
		Platform::BeginEnding();
		// The default handling of Close destroys the window, which brings NcDestroy and with it
		// the Quit.
		return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
	case Platform::Messages::EndSession:
	{
		auto* const application = static_cast<iApplication*>(Platform::GetWindowUserData(i_window));
		// A wParam of 0 means that the session isn't ending after all, so the program carries on.
		if ((i_wParam != 0) && application)
		{
			application->EndWithTheSession();
		}
		return 0;
	}
	case Platform::Messages::NcDestroy:
	{
		std::int32_t exitCode = 0;
		if (auto* const application = static_cast<iApplication*>(Platform::GetWindowUserData(i_window)))
		{
			// With the handle null, CleanUpMainWindow doesn't try to destroy a window that is
			// already gone.
			application->mainWindow = nullptr;
			exitCode = application->exitCode;
		}
		// The code travels as the Quit message's wParam, from which RunMainLoopIteration takes the
		// process exit code.
		Platform::PostQuitMessage(exitCode);
		return 0;
	}
	default:
		return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
	}
}

// CleanUpAll calls this after a normal run and after a failed start, so each part is released only
// if it is held.
quellon::cResultCode quellon::Application::iApplication::CleanUpMainWindow()
{
	auto result = ResultCodes::Success;
	if (mainWindow.load() != nullptr)
	{
		ResultCodes::KeepFirstFailure(result, MainWindow::Destroy(mainWindow));
	}
	// This is tried even when destroying the window failed. The class is kept on failure and set
	// to 0 on success, so a second call skips it.
	if (mainWindowClass != 0)
	{
		if (Platform::UnregisterWindowClass(mainWindowClass, instance))
		{
			Log::Message("Unregistered main window class");
			mainWindowClass = 0;
		}
		else
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to unregister the main window class: %s", GetLastErrorText().c_str());
			ResultCodes::KeepFirstFailure(result, ResultCodes::Failure);
		}
	}
	return result;
}

#pragma once

#include "Engine/Application/iApplication.h"
#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/Types.h"

#include <atomic>
#include <cstdint>

// The program's one top-level window: its class, its creation at an exact client size, its
// procedure (which ties it to the application and ends the program when it goes) and its end
namespace quellon::Application::MainWindow
{
	// o_class always receives the registration's result, 0 on failure
	cResultCode Register(Platform::tInstance i_instance, const char* i_className, const std::uint16_t* i_largeIcon, const std::uint16_t* i_smallIcon,
		Platform::tAtom& o_class);
	// On success the window exists with a client area of i_width x i_height and is not shown yet; a
	// window that could not be sized is destroyed again before this returns
	cResultCode Create(Platform::tInstance i_instance, const char* i_title, Platform::tAtom i_class, std::uint16_t i_width, std::uint16_t i_height,
		iApplication& io_application, std::atomic<Platform::tWindow>& o_window);
	// On success the handle becomes null
	cResultCode Destroy(std::atomic<Platform::tWindow>& io_window);
}

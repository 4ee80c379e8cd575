#include "Engine/Application/iApplication.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Window.h"

// Pure virtual in the class, yet a body is required because derived destructors call it; by then
// the derived part is gone, so its overrides are no longer reached.
quellon::Application::iApplication::~iApplication()
{
	// Does nothing when the clean-up already ran
	CleanUpMainWindow();
}

void quellon::Application::iApplication::GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const
{
	o_width = 512;
	o_height = 512;
}

float quellon::Application::iApplication::GetSimulationStepPeriod() const
{
	return 1.0f / 15.0f;
}

void quellon::Application::iApplication::UpdateFromInput() {}

void quellon::Application::iApplication::UpdateFromTime(const float) {}

void quellon::Application::iApplication::UpdateSimulationFromInput() {}

void quellon::Application::iApplication::UpdateSimulationFromTime(const float) {}

void quellon::Application::iApplication::SubmitRenderData(const float, const float) {}

const std::uint16_t* quellon::Application::iApplication::GetLargeIconResource() const
{
	return nullptr;
}

const std::uint16_t* quellon::Application::iApplication::GetSmallIconResource() const
{
	return nullptr;
}

const char* quellon::Application::iApplication::GetLogFileName() const
{
	return Log::DefaultFileName;
}

void quellon::Application::iApplication::FinishBeforeTheSessionEnds() {}

void quellon::Application::iApplication::Exit(const std::int32_t i_exitCode)
{
	// Stored before the send, because the window's destruction during that call reads it.
	exitCode = i_exitCode;
	// Returns once the main thread has handled it; fails harmlessly when the window is gone
	Platform::SendMessage(mainWindow.load(), Platform::Messages::Close, 0, 0);
	exitRequested = true;
}

bool quellon::Application::iApplication::SetTitleText(const char* const i_text, const std::uint32_t i_timeoutMilliseconds) const
{
	if (!i_text || !mainWindow.load())
	{
		return false;
	}
	// A window handle is its thread's own on some systems: each thread finds the window for itself
	const Platform::tWindow window = Platform::FindWindowByClass(GetWindowClassName());
	if (!window)
	{
		return false;
	}
	const bool isSet = Platform::SetWindowTextWithTimeout(window, i_text, i_timeoutMilliseconds);
	Platform::ForgetFoundWindow(window);
	return isSet;
}

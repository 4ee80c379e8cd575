// The test backend's hooks of windows (Engine/Platform/Hooks.h): the system's side of a window is
// kept in memory, and a pretend window manager puts a fixed frame around every client area so that
// callers have to do the sizing arithmetic.
#include "Engine/Platform/Test/TestState.h"

#include <algorithm>
#include <array>
#include <map>

namespace
{
	using namespace quellon::Platform;

	constexpr std::int32_t s_initialClientWidth = 640, s_initialClientHeight = 480;
	constexpr std::int32_t s_initialX = 64, s_initialY = 48;
	constexpr sRect s_defaultFrame{ 2, 24, 2, 2 };

	// The operation that FailNextCall arms for each call that can fail on demand
	constexpr std::array<Test::eOperation, Hooks::FailableCallCount> s_operations = {
		Test::eOperation::RegisterWindowClass,
		Test::eOperation::UnregisterWindowClass,
		Test::eOperation::CreateWindow,
		Test::eOperation::DestroyWindow,
		Test::eOperation::SetWindowUserData,
		Test::eOperation::GetWindowRect,
		Test::eOperation::GetClientRect,
		Test::eOperation::MoveWindow,
	};
	static_assert(s_operations.size() == static_cast<std::size_t>(Hooks::eFailableCall::MoveWindow) + 1, "an operation for every failable call");

	// The simulated system's windows, by their native number
	std::map<std::uintptr_t, Test::sSimulatedWindow> s_simulated;
	std::uintptr_t s_nextSimulated = 1;
	sRect s_frame = s_defaultFrame;

	void SetClientSizeFromOuter(Test::sSimulatedWindow& io_window)
	{
		io_window.clientWidth = std::max((io_window.outer.right - io_window.outer.left) - s_frame.left - s_frame.right, 0);
		io_window.clientHeight = std::max((io_window.outer.bottom - io_window.outer.top) - s_frame.top - s_frame.bottom, 0);
	}
}

quellon::Platform::Test::sSimulatedWindow* quellon::Platform::Test::FindSimulatedWindow(const Front::sWindowRecord& i_window)
{
	const auto found = s_simulated.find(i_window.native.id);
	return (found != s_simulated.end()) ? &found->second : nullptr;
}

bool quellon::Platform::Hooks::FailOnDemand(const eFailableCall i_call)
{
	return Test::TakeArmedFailure(s_operations[static_cast<std::size_t>(i_call)]);
}

bool quellon::Platform::Hooks::CreateNativeWindow(const Front::sClassRecord&, const char* const i_title, const eWindowStyle, Front::sNativeWindow& o_native)
{
	std::lock_guard lock(Test::GetLock());
	Test::sSimulatedWindow window;
	window.title = (i_title != nullptr) ? i_title : "";
	window.outer = { s_initialX, s_initialY,
		s_initialX + s_frame.left + s_initialClientWidth + s_frame.right, s_initialY + s_frame.top + s_initialClientHeight + s_frame.bottom };
	SetClientSizeFromOuter(window);
	o_native.id = s_nextSimulated++;
	s_simulated.emplace(o_native.id, std::move(window));
	return true;
}

void quellon::Platform::Hooks::DestroyNativeWindow(const Front::sWindowRecord& i_window)
{
	std::lock_guard lock(Test::GetLock());
	s_simulated.erase(i_window.native.id);
}

bool quellon::Platform::Hooks::GetWindowRect(const Front::sWindowRecord& i_window, sRect& o_rect)
{
	std::lock_guard lock(Test::GetLock());
	const Test::sSimulatedWindow* const window = Test::FindSimulatedWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	o_rect = window->outer;
	return true;
}

bool quellon::Platform::Hooks::GetClientRect(const Front::sWindowRecord& i_window, sRect& o_rect)
{
	std::lock_guard lock(Test::GetLock());
	const Test::sSimulatedWindow* const window = Test::FindSimulatedWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	o_rect = { 0, 0, window->clientWidth, window->clientHeight };
	return true;
}

bool quellon::Platform::Hooks::MoveWindow(const Front::sWindowRecord& i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width,
	const std::int32_t i_height, const bool)
{
	std::lock_guard lock(Test::GetLock());
	Test::sSimulatedWindow* const window = Test::FindSimulatedWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	window->outer = { i_x, i_y, i_x + i_width, i_y + i_height };
	SetClientSizeFromOuter(*window);
	return true;
}

void quellon::Platform::Hooks::ShowWindow(const Front::sWindowRecord& i_window, const std::int32_t i_showCommand)
{
	std::lock_guard lock(Test::GetLock());
	if (Test::sSimulatedWindow* const window = Test::FindSimulatedWindow(i_window))
	{
		window->isShown = true;
		window->showCommand = i_showCommand;
	}
}

bool quellon::Platform::Hooks::SetWindowText(const Front::sWindowRecord&, const char*)
{
	// Titles change only through SetWindowTextWithTimeout here, which the tests read back
	return false;
}

// Control
//========

std::size_t quellon::Platform::Test::GetWindowCount()
{
	return Front::CountWindows();
}

std::size_t quellon::Platform::Test::GetWindowClassCount()
{
	return Front::CountClasses();
}

bool quellon::Platform::Test::GetWindowState(const tWindow i_window, sWindowState& o_state)
{
	std::lock_guard lock(GetLock());
	Front::sWindowRecord record;
	const sSimulatedWindow* const window = Front::FindWindow(i_window, record) ? FindSimulatedWindow(record) : nullptr;
	if (window == nullptr)
	{
		return false;
	}
	Front::sClassRecord windowClass;
	const bool hasClass = Front::FindClassByAtom(record.classAtom, windowClass);
	o_state.title = window->title;
	o_state.className = hasClass ? windowClass.name : "";
	o_state.outer = window->outer;
	o_state.clientWidth = window->clientWidth;
	o_state.clientHeight = window->clientHeight;
	o_state.isShown = window->isShown;
	o_state.showCommand = window->showCommand;
	o_state.instance = record.instance;
	o_state.largeIcon = windowClass.largeIcon;
	o_state.smallIcon = windowClass.smallIcon;
	return true;
}

void quellon::Platform::Test::SetWindowFrame(const std::int32_t i_left, const std::int32_t i_top, const std::int32_t i_right, const std::int32_t i_bottom)
{
	std::lock_guard lock(GetLock());
	s_frame = { i_left, i_top, i_right, i_bottom };
}

void quellon::Platform::Test::ResetWindows()
{
	Front::ForgetEverything();
	std::lock_guard lock(GetLock());
	s_simulated.clear();
	s_frame = s_defaultFrame;
}

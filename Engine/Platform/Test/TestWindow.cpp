// The test backend's hooks of windows (Engine/Platform/Hooks.h): the system's side of a window is
// kept in memory, and a pretend window manager puts a fixed frame around every client area so that
// callers have to do the sizing arithmetic.
#include "Engine/Platform/Test/TestState.h"

#include <algorithm>
#include <map>

namespace
{
	using namespace quellon::Platform;

	constexpr std::int32_t s_initialClientWidth = 640, s_initialClientHeight = 480;
	constexpr std::int32_t s_initialX = 64, s_initialY = 48;
	// Not a rectangle but four thicknesses: left, top, right and bottom. Together they add 4 to a
	// client area's width and 26 to its height.
	constexpr sRect s_defaultFrame{ 2, 24, 2, 2 };

	// FailNextCall's operation of each call that can fail on demand has the call's value
#define QUELLON_CHECK_TEST_OPERATION(i_call) \
	static_assert(static_cast<std::size_t>(Test::eOperation::i_call) == static_cast<std::size_t>(Hooks::eFailableCall::i_call));
	// FailOnDemand casts one enum to the other, so a value that differed would disarm another
	// operation's failure; the build stops instead.
	QUELLON_FAILABLE_CALLS(QUELLON_CHECK_TEST_OPERATION)
#undef QUELLON_CHECK_TEST_OPERATION

	// The simulated system's windows, by their native number
	std::map<std::uintptr_t, Test::sSimulatedWindow> s_simulated;
	// Counts on through ResetWindows, so a record kept from before a reset can't match a window
	// made after it.
	std::uintptr_t s_nextSimulated = 1;
	sRect s_frame = s_defaultFrame;

	// Derives the client size from the outer rectangle and the current frame. With the default
	// frame an outer size of 644 x 506 gives 640 x 480; an outer width of 3 would give -1 and
	// becomes 0. Whoever changes outer must call this, since the client size is stored and not
	// worked out when read.
	void SetClientSizeFromOuter(Test::sSimulatedWindow& io_window)
	{
		io_window.clientWidth = std::max((io_window.outer.right - io_window.outer.left) - s_frame.left - s_frame.right, 0);
		io_window.clientHeight = std::max((io_window.outer.bottom - io_window.outer.top) - s_frame.top - s_frame.bottom, 0);
	}

	// i_use(simulated window) under the lock; false with InvalidWindowHandle when the window went
	// between the front's check and here
	template <typename tUse>
	bool UseSimulatedWindow(const Front::sWindowRecord& i_window, tUse&& i_use)
	{
		// Held while i_use runs, so i_use must neither take this lock again nor call a window
		// procedure.
		std::lock_guard lock(Test::GetLock());
		Test::sSimulatedWindow* const window = Test::FindSimulatedWindow(i_window);
		if (window == nullptr)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return false;
		}
		i_use(*window);
		return true;
	}
}

// The pointer leads into the map. Adding other windows doesn't move it, but erasing this one ends
// it, so it must not be used after the lock is released.
quellon::Platform::Test::sSimulatedWindow* quellon::Platform::Test::FindSimulatedWindow(const Front::sWindowRecord& i_window)
{
	const auto found = s_simulated.find(i_window.native.id);
	return (found != s_simulated.end()) ? &found->second : nullptr;
}

bool quellon::Platform::Hooks::FailOnDemand(const eFailableCall i_call)
{
	return Test::TakeArmedFailure(static_cast<Test::eOperation>(i_call));
}

bool quellon::Platform::Hooks::CreateNativeWindow(const Front::sClassRecord&, const char* const i_title, const eWindowStyle, Front::sNativeWindow& o_native)
{
	std::lock_guard lock(Test::GetLock());
	Test::sSimulatedWindow window;
	window.title = (i_title != nullptr) ? i_title : "";
	// The frame is added around the wanted client area: with the default one the rectangle runs
	// from (64, 48) to (708, 554).
	window.outer = { s_initialX, s_initialY,
		s_initialX + s_frame.left + s_initialClientWidth + s_frame.right, s_initialY + s_frame.top + s_initialClientHeight + s_frame.bottom };
	SetClientSizeFromOuter(window);
	// The id is the only link between the front's record and the simulated window;
	// FindSimulatedWindow and DestroyNativeWindow go by it.
	o_native.id = s_nextSimulated++;
	s_simulated.emplace(o_native.id, std::move(window));
	return true;
}

void quellon::Platform::Hooks::DestroyNativeWindow(const Front::sWindowRecord& i_window)
{
	std::lock_guard lock(Test::GetLock());
	// Erasing an id that is no longer there does nothing.
	s_simulated.erase(i_window.native.id);
}

bool quellon::Platform::Hooks::GetWindowRect(const Front::sWindowRecord& i_window, sRect& o_rect)
{
	return UseSimulatedWindow(i_window, [&o_rect](const Test::sSimulatedWindow& i_simulated) { o_rect = i_simulated.outer; });
}

bool quellon::Platform::Hooks::GetClientRect(const Front::sWindowRecord& i_window, sRect& o_rect)
{
	return UseSimulatedWindow(i_window,
		[&o_rect](const Test::sSimulatedWindow& i_simulated) { o_rect = { 0, 0, i_simulated.clientWidth, i_simulated.clientHeight }; });
}

bool quellon::Platform::Hooks::MoveWindow(const Front::sWindowRecord& i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width,
	const std::int32_t i_height, const bool)
{
	return UseSimulatedWindow(i_window, [&](Test::sSimulatedWindow& io_simulated) {
		// Width and height are the outer ones, while sRect holds edges. Asking for 800 x 600 under
		// the default frame leaves a client area of 796 x 574.
		io_simulated.outer = { i_x, i_y, i_x + i_width, i_y + i_height };
		SetClientSizeFromOuter(io_simulated);
	});
}

void quellon::Platform::Hooks::ShowWindow(const Front::sWindowRecord& i_window, const std::int32_t i_showCommand)
{
	// A window that went between the front's check and here stays gone
	static_cast<void>(UseSimulatedWindow(i_window, [i_showCommand](Test::sSimulatedWindow& io_simulated) {
		io_simulated.isShown = true;
		io_simulated.showCommand = i_showCommand;
	}));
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
	// One hold covers both lookups and the copying, so the state is of a single moment. The
	// front's lock may be taken inside this one, as TestState.h says.
	std::lock_guard lock(GetLock());
	Front::sWindowRecord record;
	const sSimulatedWindow* const window = Front::FindWindow(i_window, record) ? FindSimulatedWindow(record) : nullptr;
	// Either half missing counts as no window, and o_state is then left untouched.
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
	// Windows that exist keep their stored client size until the next MoveWindow; new ones use
	// this frame from the start.
	s_frame = { i_left, i_top, i_right, i_bottom };
}

void quellon::Platform::Test::ResetWindows()
{
	// The front's records go first, so that no handle still leads to a simulated window when those
	// are erased.
	Front::ForgetEverything();
	std::lock_guard lock(GetLock());
	s_simulated.clear();
	s_frame = s_defaultFrame;
}

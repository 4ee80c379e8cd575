// Window classes and windows kept in memory; a pretend window manager puts a fixed frame around
// every client area so that callers have to do the sizing arithmetic.
#include "Engine/Platform/Test/TestState.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace
{
	struct sClass
	{
		quellon::Platform::tAtom atom = 0;
		std::string name;
		quellon::Platform::tWindowProcedure procedure = nullptr;
		quellon::Platform::tInstance instance = nullptr;
		const std::uint16_t* largeIcon = nullptr;
		const std::uint16_t* smallIcon = nullptr;
	};

	// Atoms count up from here and are not reused when a class is unregistered, so an old atom
	// finds no newer class until ResetWindows starts the count again.
	constexpr quellon::Platform::tAtom s_firstAtom = 0xC000;
	constexpr std::int32_t s_initialClientWidth = 640, s_initialClientHeight = 480;
	constexpr std::int32_t s_initialX = 64, s_initialY = 48;

	std::vector<sClass> s_classes;
	quellon::Platform::tAtom s_nextAtom = s_firstAtom;
	// Destroyed windows stay allocated until Reset, so a stale handle never names a new window
	std::vector<std::unique_ptr<quellon::Platform::sWindow>> s_windows;
	// In the order left, top, right, bottom. These are border widths, not corner coordinates.
	quellon::Platform::sRect s_frame{ 2, 24, 2, 2 };

	// The lock must be held for as long as the result is used: registering or unregistering a
	// class can move the elements of the vector.
	sClass* FindClass(const quellon::Platform::tAtom i_atom)
	{
		const auto found = std::find_if(s_classes.begin(), s_classes.end(), [i_atom](const sClass& i_class) { return i_class.atom == i_atom; });
		return (found != s_classes.end()) ? &*found : nullptr;
	}

	// Class names are compared without regard to case, as the real backends do
	bool IsSameClassName(const std::string& i_a, const std::string& i_b)
	{
		// The form with both end iterators also compares lengths, so a prefix does not match. The
		// casts are needed because tolower is undefined for negative char values.
		return std::equal(i_a.begin(), i_a.end(), i_b.begin(), i_b.end(), [](const char i_x, const char i_y)
			{ return std::tolower(static_cast<unsigned char>(i_x)) == std::tolower(static_cast<unsigned char>(i_y)); });
	}

	// Subtracts the frame from the outer size. With the default frame, 644 x 506 gives 640 x 480;
	// an outer width of 3 would give -1 and is raised to 0.
	void SetClientSizeFromOuter(quellon::Platform::sWindow& io_window)
	{
		io_window.clientWidth = std::max((io_window.outer.right - io_window.outer.left) - s_frame.left - s_frame.right, 0);
		io_window.clientHeight = std::max((io_window.outer.bottom - io_window.outer.top) - s_frame.top - s_frame.bottom, 0);
	}

	// Its address is the program's instance handle
	std::uint32_t s_instanceAnchor = 0;
}

quellon::Platform::sWindow* quellon::Platform::Test::FindLiveWindow(const tWindow i_window)
{
	if (i_window == nullptr)
	{
		return nullptr;
	}
	// Compares addresses and never reads through the handle, so even one that outlived
	// ResetWindows can be looked up without touching freed memory.
	for (const auto& window : s_windows)
	{
		if ((window.get() == i_window) && window->isAlive)
		{
			return window.get();
		}
	}
	return nullptr;
}

// Classes
//========

quellon::Platform::tAtom quellon::Platform::RegisterWindowClass(const sWindowClass& i_class)
{
	// TakeArmedFailure locks the shared mutex itself, so here and in the functions below it has to
	// come before the function's own lock.
	if (Test::TakeArmedFailure(Test::eOperation::RegisterWindowClass))
	{
		return 0;
	}
	if ((i_class.className == nullptr) || (i_class.className[0] == '\0') || (i_class.procedure == nullptr))
	{
		SetLastError(EINVAL);
		return 0;
	}
	std::lock_guard lock(Test::GetLock());
	const std::string name = i_class.className;
	// Names are unique per instance: "Main" and "MAIN" clash within one instance, while two
	// instances may each have a "Main".
	const bool exists = std::any_of(s_classes.begin(), s_classes.end(),
		[&name, &i_class](const sClass& i_existing) { return IsSameClassName(i_existing.name, name) && (i_existing.instance == i_class.instance); });
	if (exists)
	{
		SetLastError(ErrorCodes::ClassAlreadyExists);
		return 0;
	}
	const tAtom atom = s_nextAtom++;
	// The name is copied, but the icon pointers are kept as they are and must stay valid while
	// GetWindowState can report them.
	s_classes.push_back({ atom, name, i_class.procedure, i_class.instance, i_class.largeIcon, i_class.smallIcon });
	return atom;
}

bool quellon::Platform::UnregisterWindowClass(const tAtom i_class, const tInstance i_instance)
{
	if (Test::TakeArmedFailure(Test::eOperation::UnregisterWindowClass))
	{
		return false;
	}
	std::lock_guard lock(Test::GetLock());
	// Both the atom and the instance must match, so a class cannot be removed under another
	// instance.
	const auto found = std::find_if(s_classes.begin(), s_classes.end(),
		[i_class, i_instance](const sClass& i_existing) { return (i_existing.atom == i_class) && (i_existing.instance == i_instance); });
	if (found == s_classes.end())
	{
		SetLastError(ErrorCodes::ClassDoesNotExist);
		return false;
	}
	// Destroyed windows are still in the list, so without the isAlive test a class could not be
	// unregistered once it had had a window.
	const bool hasWindows = std::any_of(s_windows.begin(), s_windows.end(),
		[i_class](const std::unique_ptr<sWindow>& i_window) { return i_window->isAlive && (i_window->windowClass == i_class); });
	if (hasWindows)
	{
		SetLastError(ErrorCodes::ClassHasWindows);
		return false;
	}
	s_classes.erase(found);
	return true;
}

// Windows
//========

quellon::Platform::tWindow quellon::Platform::CreateWindow(const tAtom i_class, const char* const i_title, const eWindowStyle, const tInstance i_instance,
	void* const i_creationParameter)
{
	if (Test::TakeArmedFailure(Test::eOperation::CreateWindow))
	{
		return nullptr;
	}
	// Stays valid after the scope below: s_windows owns the object through a unique_ptr, and
	// growing the vector moves that pointer but not the window.
	sWindow* window = nullptr;
	{
		std::lock_guard lock(Test::GetLock());
		const auto* const windowClass = FindClass(i_class);
		if (windowClass == nullptr)
		{
			SetLastError(ErrorCodes::ClassDoesNotExist);
			return nullptr;
		}
		auto newWindow = std::make_unique<sWindow>();
		newWindow->windowClass = i_class;
		newWindow->procedure = windowClass->procedure;
		// The creating thread becomes the owner: messages go to its queue, and DestroyWindow
		// refuses every other thread.
		newWindow->ownerThread = GetCurrentThreadId();
		newWindow->title = (i_title != nullptr) ? i_title : "";
		newWindow->instance = i_instance;
		// The frame is added around the initial client area. With the default frame this gives 64,
		// 48, 708, 554, from which the next call computes 640 x 480 again.
		newWindow->outer = { s_initialX, s_initialY,
			s_initialX + s_frame.left + s_initialClientWidth + s_frame.right, s_initialY + s_frame.top + s_initialClientHeight + s_frame.bottom };
		SetClientSizeFromOuter(*newWindow);
		window = newWindow.get();
		s_windows.push_back(std::move(newWindow));
	}
	// An earlier failure must not pass for the reason why the procedure refused the window
	SetLastError(0);
	// Lives only for the NcCreate call, so the procedure must take the creation parameter out of
	// it and not keep its address.
	sCreateStruct createStruct;
	createStruct.creationParameter = i_creationParameter;
	// The window is already listed and alive and the lock is free, so the procedure can call
	// functions such as SetWindowUserData on it.
	if (window->procedure(window, Messages::NcCreate, 0, reinterpret_cast<std::intptr_t>(&createStruct)) == 0)
	{
		// The procedure refused the window: its own last error stays, and as with any destroyed
		// window it sees NcDestroy last
		const std::uint32_t error = (GetLastError() != 0) ? GetLastError() : static_cast<std::uint32_t>(ECANCELED);
		// The error was read before this call, as the handler may overwrite it, and is put back
		// afterwards. A procedure that refused without setting an error is reported as ECANCELED.
		window->procedure(window, Messages::NcDestroy, 0, 0);
		{
			std::lock_guard lock(Test::GetLock());
			window->isAlive = false;
		}
		SetLastError(error);
		return nullptr;
	}
	return window;
}

bool quellon::Platform::DestroyWindow(const tWindow i_window)
{
	if (Test::TakeArmedFailure(Test::eOperation::DestroyWindow))
	{
		return false;
	}
	tWindowProcedure procedure = nullptr;
	{
		std::lock_guard lock(Test::GetLock());
		auto* const window = Test::FindLiveWindow(i_window);
		// The second test stops a nested call: a Destroy handler that calls DestroyWindow again
		// gets a failure and not an endless recursion.
		if ((window == nullptr) || window->isBeingDestroyed)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return false;
		}
		// Only the window's own thread may destroy it
		if (window->ownerThread != GetCurrentThreadId())
		{
			SetLastError(EACCES);
			return false;
		}
		window->isBeingDestroyed = true;
		procedure = window->procedure;
	}
	// The window stays alive through both messages, so the handlers can still fetch its user data.
	// The lock is free here for the same reason.
	procedure(i_window, Messages::Destroy, 0, 0);
	procedure(i_window, Messages::NcDestroy, 0, 0);
	std::lock_guard lock(Test::GetLock());
	// From now on FindLiveWindow passes over the window, though its memory remains until
	// ResetWindows.
	i_window->isAlive = false;
	return true;
}

std::intptr_t quellon::Platform::DefaultWindowProcedure(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t, const std::intptr_t)
{
	switch (i_message)
	{
	case Messages::NcCreate:
		// Has to be nonzero, since CreateWindow takes 0 as a refusal.
		return 1;
	case Messages::Close:
		// Sends Destroy and NcDestroy to the window's own procedure before it returns, so that
		// procedure is entered again while it is still handling Close.
		DestroyWindow(i_window);
		return 0;
	default:
		return 0;
	}
}

// Null can mean a failure or that no data was set before. Success leaves the last error as it was,
// so a caller who must tell the two apart clears it first.
void* quellon::Platform::SetWindowUserData(const tWindow i_window, void* const i_userData)
{
	if (Test::TakeArmedFailure(Test::eOperation::SetWindowUserData))
	{
		return nullptr;
	}
	std::lock_guard lock(Test::GetLock());
	auto* const window = Test::FindLiveWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return nullptr;
	}
	void* const previous = window->userData;
	window->userData = i_userData;
	return previous;
}

void* quellon::Platform::GetWindowUserData(const tWindow i_window)
{
	std::lock_guard lock(Test::GetLock());
	const auto* const window = Test::FindLiveWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return nullptr;
	}
	// Null is also the value of a window whose data was never set; only the last error separates
	// that from a dead handle.
	return window->userData;
}

bool quellon::Platform::GetWindowRect(const tWindow i_window, sRect& o_rect)
{
	if (Test::TakeArmedFailure(Test::eOperation::GetWindowRect))
	{
		return false;
	}
	std::lock_guard lock(Test::GetLock());
	const auto* const window = Test::FindLiveWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	// In the coordinates that MoveWindow takes, frame included.
	o_rect = window->outer;
	return true;
}

bool quellon::Platform::GetClientRect(const tWindow i_window, sRect& o_rect)
{
	if (Test::TakeArmedFailure(Test::eOperation::GetClientRect))
	{
		return false;
	}
	std::lock_guard lock(Test::GetLock());
	const auto* const window = Test::FindLiveWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	// Relative to the client area's own corner, so right and bottom are simply its width and
	// height.
	o_rect = { 0, 0, window->clientWidth, window->clientHeight };
	return true;
}

bool quellon::Platform::MoveWindow(const tWindow i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width, const std::int32_t i_height,
	const bool)
{
	if (Test::TakeArmedFailure(Test::eOperation::MoveWindow))
	{
		return false;
	}
	std::lock_guard lock(Test::GetLock());
	auto* const window = Test::FindLiveWindow(i_window);
	if (window == nullptr)
	{
		SetLastError(ErrorCodes::InvalidWindowHandle);
		return false;
	}
	// Width and height include the frame: 800 x 600 with the default frame leaves a client area of
	// 796 x 574. The procedure gets no message about the change, so callers read the new size
	// back.
	window->outer = { i_x, i_y, i_x + i_width, i_y + i_height };
	SetClientSizeFromOuter(*window);
	return true;
}

void quellon::Platform::ShowWindow(const tWindow i_window, const std::int32_t i_showCommand)
{
	std::lock_guard lock(Test::GetLock());
	// A dead handle is ignored and leaves the last error untouched.
	if (auto* const window = Test::FindLiveWindow(i_window))
	{
		window->isShown = true;
		window->showCommand = i_showCommand;
	}
}

quellon::Platform::tInstance quellon::Platform::GetProgramInstance()
{
	// Only the address matters: it is not null and stays the same for the whole run.
	return &s_instanceAnchor;
}

// Control
//========

std::size_t quellon::Platform::Test::GetWindowCount()
{
	std::lock_guard lock(GetLock());
	// Counts the live ones, as the size of the list would include windows already destroyed.
	return static_cast<std::size_t>(std::count_if(s_windows.begin(), s_windows.end(), [](const std::unique_ptr<sWindow>& i_window) { return i_window->isAlive; }));
}

std::size_t quellon::Platform::Test::GetWindowClassCount()
{
	std::lock_guard lock(GetLock());
	return s_classes.size();
}

bool quellon::Platform::Test::GetWindowState(const tWindow i_window, sWindowState& o_state)
{
	std::lock_guard lock(GetLock());
	const auto* const window = FindLiveWindow(i_window);
	if (window == nullptr)
	{
		return false;
	}
	// UnregisterWindowClass refuses a class that has live windows, so the class is normally found;
	// otherwise the name is empty and the icons are null.
	const auto* const windowClass = FindClass(window->windowClass);
	o_state.title = window->title;
	o_state.className = (windowClass != nullptr) ? windowClass->name : "";
	o_state.outer = window->outer;
	o_state.clientWidth = window->clientWidth;
	o_state.clientHeight = window->clientHeight;
	o_state.isShown = window->isShown;
	o_state.showCommand = window->showCommand;
	o_state.instance = window->instance;
	o_state.largeIcon = (windowClass != nullptr) ? windowClass->largeIcon : nullptr;
	o_state.smallIcon = (windowClass != nullptr) ? windowClass->smallIcon : nullptr;
	return true;
}

void quellon::Platform::Test::SetWindowFrame(const std::int32_t i_left, const std::int32_t i_top, const std::int32_t i_right, const std::int32_t i_bottom)
{
	std::lock_guard lock(GetLock());
	// Existing windows keep their client size until their next MoveWindow; new ones use this frame
	// at once.
	s_frame = { i_left, i_top, i_right, i_bottom };
}

quellon::Platform::tWindow quellon::Platform::Test::FindLiveWindowOfClass(const char* const i_className)
{
	// The list is in creation order, so the oldest live window of the class is found.
	for (const auto& window : s_windows)
	{
		if (window->isAlive)
		{
			const auto* const windowClass = FindClass(window->windowClass);
			if ((windowClass != nullptr) && (windowClass->name == i_className))
			{
				return window.get();
			}
		}
	}
	return nullptr;
}

void quellon::Platform::Test::ResetWindows()
{
	std::lock_guard lock(GetLock());
	s_classes.clear();
	s_nextAtom = s_firstAtom;
	// Frees the windows without sending Destroy or NcDestroy. Handles from before now dangle and
	// must not be passed on to a window procedure.
	s_windows.clear();
	s_frame = { 2, 24, 2, 2 };
}

// Window classes and windows. The system keeps both, so these calls pass straight to it, with only
// the argument check that every backend shares (Engine/Platform/WindowArguments.h) in front. Every
// class registered here gets one window procedure of the backend, which passes the messages on to
// the platform-layer procedure of the window's class.
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Window.h"
#include "Engine/Platform/WindowArguments.h"
#include "Engine/Platform/Win32/Win32Internal.h"
#include "Engine/Platform/cNeverDestroyed.h"

#include <unordered_map>

namespace
{
	using namespace quellon::Platform;

	SRWLOCK s_procedureLock = SRWLOCK_INIT;
	// Never destroyed: windows may still get messages while the process exits
	std::unordered_map<ATOM, tWindowProcedure>& GetProcedures()
	{
		static cNeverDestroyed<std::unordered_map<ATOM, tWindowProcedure>> s_procedures;
		return s_procedures.Get();
	}

	tWindowProcedure FindProcedure(const ATOM i_class)
	{
		tWindowProcedure procedure = nullptr;
		::AcquireSRWLockShared(&s_procedureLock);
		const auto& procedures = GetProcedures();
		if (const auto found = procedures.find(i_class); found != procedures.end())
		{
			procedure = found->second;
		}
		::ReleaseSRWLockShared(&s_procedureLock);
		return procedure;
	}

	// What the procedure's NcCreate gets: the platform layer's record, and Windows' own for the
	// default handling
	struct sWin32CreateStruct : sCreateStruct
	{
		LPARAM systemCreateStruct = 0;
	};

	LRESULT CALLBACK Procedure(const HWND i_window, const UINT i_message, const WPARAM i_wParam, const LPARAM i_lParam)
	{
		const tWindowProcedure procedure = FindProcedure(static_cast<ATOM>(::GetClassWord(i_window, GCW_ATOM)));
		if (!procedure)
		{
			return ::DefWindowProcW(i_window, i_message, i_wParam, i_lParam);
		}
		if (i_message == WM_NCCREATE)
		{
			// The platform layer's own creation record in place of Windows'
			const auto* const createStruct = reinterpret_cast<const CREATESTRUCTW*>(i_lParam);
			sWin32CreateStruct creation;
			creation.creationParameter = createStruct->lpCreateParams;
			creation.systemCreateStruct = i_lParam;
			return static_cast<LRESULT>(
				procedure(Win32::ToWindow(i_window), i_message, i_wParam, reinterpret_cast<std::intptr_t>(static_cast<sCreateStruct*>(&creation))));
		}
		return static_cast<LRESULT>(procedure(Win32::ToWindow(i_window), i_message, i_wParam, static_cast<std::intptr_t>(i_lParam)));
	}

	HICON LoadClassIcon(const HINSTANCE i_instance, const std::uint16_t* const i_resource)
	{
		// Whether anything was found is not looked at: the class then has no icon of its own
		return i_resource ? ::LoadIconW(i_instance, MAKEINTRESOURCEW(*i_resource)) : ::LoadIconW(nullptr, IDI_APPLICATION);
	}
}

quellon::Platform::tAtom quellon::Platform::RegisterWindowClass(const sWindowClass& i_class)
{
	QUELLON_INJECT_FAULT("RegisterWindowClass", ERROR_NOT_ENOUGH_MEMORY, 0);
	if (!IsUsableWindowClass(i_class))
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	std::wstring className;
	if (!Win32::ToWide(i_class.className, className))
	{
		return 0;
	}
	const HINSTANCE instance = static_cast<HINSTANCE>(i_class.instance);
	WNDCLASSEXW windowClass{};
	windowClass.cbSize = sizeof(windowClass);
	windowClass.style = 0;
	windowClass.cbClsExtra = 0;
	windowClass.cbWndExtra = 0;
	windowClass.hInstance = instance;
	windowClass.lpszMenuName = nullptr;
	windowClass.lpszClassName = className.c_str();
	// A class that only wants the default handling gets the system's own procedure, with no
	// icons, cursor or background (the hidden window of function loading)
	const bool isDefaultOnly = (i_class.procedure == DefaultWindowProcedure);
	if (isDefaultOnly)
	{
		windowClass.lpfnWndProc = ::DefWindowProcW;
	}
	else
	{
		windowClass.lpfnWndProc = Procedure;
		windowClass.hIcon = LoadClassIcon(instance, i_class.largeIcon);
		windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
		windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BACKGROUND + 1));
		windowClass.hIconSm = LoadClassIcon(instance, i_class.smallIcon);
	}
	// Known before the first window of the class can get a message
	::AcquireSRWLockExclusive(&s_procedureLock);
	const ATOM atom = ::RegisterClassExW(&windowClass);
	const DWORD error = ::GetLastError();
	if ((atom != 0) && !isDefaultOnly)
	{
		GetProcedures()[atom] = i_class.procedure;
	}
	::ReleaseSRWLockExclusive(&s_procedureLock);
	::SetLastError(error);
	return atom;
}

bool quellon::Platform::UnregisterWindowClass(const tAtom i_class, const tInstance i_instance)
{
	if (!::UnregisterClassW(MAKEINTATOM(i_class), static_cast<HINSTANCE>(i_instance)))
	{
		return false;
	}
	::AcquireSRWLockExclusive(&s_procedureLock);
	GetProcedures().erase(i_class);
	::ReleaseSRWLockExclusive(&s_procedureLock);
	return true;
}

quellon::Platform::tWindow quellon::Platform::CreateWindow(const tAtom i_class, const char* const i_title, const eWindowStyle i_style,
	const tInstance i_instance, void* const i_creationParameter)
{
	QUELLON_INJECT_FAULT("CreateWindow", ERROR_NOT_ENOUGH_MEMORY, nullptr);
	std::wstring title;
	if (!Win32::ToWide(i_title, title))
	{
		return nullptr;
	}
	DWORD extendedStyle = 0;
	DWORD style = 0;
	switch (i_style)
	{
	case eWindowStyle::Main:
		// A title bar with a close box and a minimize box; no sizing border, no maximize box
		extendedStyle = WS_EX_OVERLAPPEDWINDOW;
		style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
		break;
	case eWindowStyle::Hidden:
		extendedStyle = 0;
		style = WS_POPUP | WS_MINIMIZE;
		break;
	}
	// An earlier failure must not pass for the reason why the procedure refused the window, and a
	// refusal that gave none still fails with one
	::SetLastError(0);
	const HWND window = ::CreateWindowExW(extendedStyle, MAKEINTATOM(i_class), title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
		CW_USEDEFAULT, nullptr, nullptr, static_cast<HINSTANCE>(i_instance), i_creationParameter);
	if (!window && (::GetLastError() == 0))
	{
		::SetLastError(ERROR_CANCELLED);
	}
	return Win32::ToWindow(window);
}

bool quellon::Platform::DestroyWindow(const tWindow i_window)
{
	return ::DestroyWindow(Win32::ToHandle(i_window)) != FALSE;
}

std::intptr_t quellon::Platform::DefaultWindowProcedure(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
	const std::intptr_t i_lParam)
{
	LPARAM lParam = static_cast<LPARAM>(i_lParam);
	if ((i_message == WM_NCCREATE) && (lParam != 0))
	{
		// The platform layer's record came from Procedure above; the default handling needs Windows'
		lParam = static_cast<const sWin32CreateStruct*>(reinterpret_cast<const sCreateStruct*>(lParam))->systemCreateStruct;
	}
	return static_cast<std::intptr_t>(::DefWindowProcW(Win32::ToHandle(i_window), i_message, static_cast<WPARAM>(i_wParam), lParam));
}

void* quellon::Platform::SetWindowUserData(const tWindow i_window, void* const i_userData)
{
	return reinterpret_cast<void*>(::SetWindowLongPtrW(Win32::ToHandle(i_window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(i_userData)));
}

void* quellon::Platform::GetWindowUserData(const tWindow i_window)
{
	return reinterpret_cast<void*>(::GetWindowLongPtrW(Win32::ToHandle(i_window), GWLP_USERDATA));
}

bool quellon::Platform::GetWindowRect(const tWindow i_window, sRect& o_rect)
{
	QUELLON_INJECT_FAULT("GetWindowRect", ERROR_INVALID_WINDOW_HANDLE, false);
	RECT rect{};
	if (!::GetWindowRect(Win32::ToHandle(i_window), &rect))
	{
		return false;
	}
	o_rect = { rect.left, rect.top, rect.right, rect.bottom };
	return true;
}

bool quellon::Platform::GetClientRect(const tWindow i_window, sRect& o_rect)
{
	QUELLON_INJECT_FAULT("GetClientRect", ERROR_INVALID_WINDOW_HANDLE, false);
	RECT rect{};
	if (!::GetClientRect(Win32::ToHandle(i_window), &rect))
	{
		return false;
	}
	o_rect = { rect.left, rect.top, rect.right, rect.bottom };
	return true;
}

bool quellon::Platform::MoveWindow(const tWindow i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width,
	const std::int32_t i_height, const bool i_repaint)
{
	QUELLON_INJECT_FAULT("MoveWindow", ERROR_INVALID_WINDOW_HANDLE, false);
	return ::MoveWindow(Win32::ToHandle(i_window), i_x, i_y, i_width, i_height, i_repaint ? TRUE : FALSE) != FALSE;
}

void quellon::Platform::ShowWindow(const tWindow i_window, const std::int32_t i_showCommand)
{
	::ShowWindow(Win32::ToHandle(i_window), i_showCommand);
}

quellon::Platform::tInstance quellon::Platform::GetProgramInstance()
{
	// The module that this code is part of: the program itself
	HMODULE module = nullptr;
	if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
			reinterpret_cast<LPCWSTR>(&GetProgramInstance), &module))
	{
		return nullptr;
	}
	return module;
}

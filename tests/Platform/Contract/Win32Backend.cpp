// The contract's view of the Win32 backend: the system's own error codes and messages
#include "tests/Platform/Contract/Backend.h"

#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Window.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <chrono>
#include <thread>

namespace quellon::PlatformTests::Backend
{
	namespace
	{
		// Under Wine, keys sent while the foreground window was another program's (or one of a
		// program that had just ended) at times reached neither Raw Input nor the key state, so a
		// case that sends keys has a small foreground window of its own until its end
		HWND s_keyTarget = nullptr;

		void GiveTheKeysATarget()
		{
			if (s_keyTarget)
			{
				return;
			}
			const HINSTANCE instance = ::GetModuleHandleW(nullptr);
			static const ATOM s_class = [instance]
			{
				WNDCLASSEXW windowClass{};
				windowClass.cbSize = sizeof(windowClass);
				windowClass.lpfnWndProc = ::DefWindowProcW;
				windowClass.hInstance = instance;
				windowClass.lpszClassName = L"quellon test keys";
				return ::RegisterClassExW(&windowClass);
			}();
			s_keyTarget = ::CreateWindowExW(WS_EX_TOPMOST, MAKEINTATOM(s_class), L"", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr, nullptr, instance, nullptr);
			if (s_keyTarget)
			{
				::SetForegroundWindow(s_keyTarget);
				MSG message{};
				while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
				{
					::DispatchMessageW(&message);
				}
			}
		}
	}

	bool SetUp(std::string&)
	{
		return true;
	}

	void TearDown()
	{
		if (s_keyTarget)
		{
			::DestroyWindow(s_keyTarget);
			s_keyTarget = nullptr;
		}
	}

	const sErrors& GetErrors()
	{
		// As Wine reports them: a class that CreateWindow can't find is one that doesn't exist
		// (Windows: ERROR_CANNOT_FIND_WND_CLASS), and destroying no window is denied (Windows:
		// ERROR_INVALID_WINDOW_HANDLE)
		static const sErrors s_errors{ ERROR_INVALID_PARAMETER, ERROR_CLASS_ALREADY_EXISTS, ERROR_CLASS_DOES_NOT_EXIST, ERROR_CLASS_DOES_NOT_EXIST,
			ERROR_CLASS_HAS_WINDOWS, ERROR_INVALID_WINDOW_HANDLE, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED };
		return s_errors;
	}

	bool AreFoundWindowsHandlesOfTheirOwn()
	{
		// A found window is the window's handle
		return false;
	}

	bool IsSystemMessage(const std::uint32_t i_message)
	{
		switch (i_message)
		{
		case Platform::Messages::NcCreate:
		case Platform::Messages::NcDestroy:
		case Platform::Messages::Destroy:
		case Platform::Messages::Close:
		case Platform::Messages::Quit:
			return false;
		default:
			// The tests' own messages start at WM_USER
			return i_message < WM_USER;
		}
	}

	std::optional<std::string> GetTitle(const Platform::tWindow i_window)
	{
		wchar_t buffer[256] = {};
		if (::SendMessageW(Platform::Win32::ToHandle(i_window), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer)) < 0)
		{
			return std::nullopt;
		}
		return Platform::Win32::ToUtf8(buffer);
	}

	bool ClickCloseBox(const Platform::tWindow i_window)
	{
		// A Close in the window's queue, as the other backends deliver the close box's
		return ::PostMessageW(Platform::Win32::ToHandle(i_window), WM_CLOSE, 0, 0) != FALSE;
	}

	void LetTimePass(const std::uint32_t i_milliseconds)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(i_milliseconds));
	}
}

namespace quellon::PlatformTests::Backend
{
	namespace
	{
		bool SendKey(const std::int32_t i_virtualKey, const bool i_isDown)
		{
			GiveTheKeysATarget();
			INPUT input{};
			input.type = INPUT_KEYBOARD;
			input.ki.wVk = static_cast<WORD>(i_virtualKey);
			input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(static_cast<UINT>(i_virtualKey), MAPVK_VK_TO_VSC));
			input.ki.dwFlags = i_isDown ? 0 : KEYEVENTF_KEYUP;
			return ::SendInput(1, &input, sizeof(input)) == 1;
		}
	}

	// As a keyboard would: through the system's input, which every program's raw input sees
	bool PressKey(const std::int32_t i_virtualKey)
	{
		return SendKey(i_virtualKey, true);
	}

	bool ReleaseKey(const std::int32_t i_virtualKey)
	{
		return SendKey(i_virtualKey, false);
	}
}

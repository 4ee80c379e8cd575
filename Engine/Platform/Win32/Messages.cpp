// The calling thread's message queue, and messages to windows of other threads
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Window.h"
#include "Engine/Platform/Win32/Win32Internal.h"

namespace
{
	MSG ToMsg(const quellon::Platform::sMessage& i_message)
	{
		MSG message{};
		message.hwnd = quellon::Platform::Win32::ToHandle(i_message.window);
		message.message = i_message.message;
		message.wParam = static_cast<WPARAM>(i_message.wParam);
		message.lParam = static_cast<LPARAM>(i_message.lParam);
		return message;
	}
}

bool quellon::Platform::PeekMessage(sMessage& o_message)
{
	MSG message{};
	if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
	{
		return false;
	}
	o_message.window = Win32::ToWindow(message.hwnd);
	o_message.message = message.message;
	o_message.wParam = static_cast<std::uintptr_t>(message.wParam);
	o_message.lParam = static_cast<std::intptr_t>(message.lParam);
	return true;
}

void quellon::Platform::TranslateMessage(const sMessage& i_message)
{
	const MSG message = ToMsg(i_message);
	::TranslateMessage(&message);
}

std::intptr_t quellon::Platform::DispatchMessage(const sMessage& i_message)
{
	const MSG message = ToMsg(i_message);
	return static_cast<std::intptr_t>(::DispatchMessageW(&message));
}

void quellon::Platform::PostQuitMessage(const std::int32_t i_exitCode)
{
	::PostQuitMessage(i_exitCode);
}

bool quellon::Platform::IsQuitPending()
{
	MSG message;
	return ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

std::intptr_t quellon::Platform::SendMessage(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
	const std::intptr_t i_lParam)
{
	return static_cast<std::intptr_t>(::SendMessageW(Win32::ToHandle(i_window), i_message, static_cast<WPARAM>(i_wParam), static_cast<LPARAM>(i_lParam)));
}

quellon::Platform::tWindow quellon::Platform::FindWindowByClass(const char* const i_className)
{
	return Win32::ToWindow(::FindWindowA(i_className, nullptr));
}

bool quellon::Platform::SetWindowTextWithTimeout(const tWindow i_window, const char* const i_text, const std::uint32_t i_timeoutMilliseconds)
{
	// The text is UTF-8: the ANSI call would read it in the system's code page
	std::wstring text;
	if (!Win32::ToWide(i_text, text))
	{
		return false;
	}
	// A busy or hung window thread delays the title, but never blocks the caller for long
	DWORD_PTR result = 0;
	return ::SendMessageTimeoutW(Win32::ToHandle(i_window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
			   i_timeoutMilliseconds, &result) != 0;
}

void quellon::Platform::ForgetFoundWindow(tWindow)
{
	// Window handles found here need no release
}

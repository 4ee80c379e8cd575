#pragma once

// What the Win32 backend shares: windows.h without the macros that would rename the platform
// layer's own functions, and the conversions between its opaque handles and Win32's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The wide variants of resource and class-name macros (IDI_APPLICATION, MAKEINTATOM); every call
// names its A or W variant itself
#ifndef UNICODE
#define UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// windows.h maps these names to their A or W variants; the platform layer has functions of the
// same names
#undef CreateEvent
#undef CreateWindow
#undef DispatchMessage
#undef PeekMessage
#undef SendMessage

#include "Engine/Platform/Types.h"

#include <string>

namespace quellon::Platform::Win32
{
	inline HWND ToHandle(const tWindow i_window)
	{
		return reinterpret_cast<HWND>(i_window);
	}
	inline tWindow ToWindow(const HWND i_window)
	{
		return reinterpret_cast<tWindow>(i_window);
	}

	// UTF-8 to UTF-16 for the wide system calls (invalid sequences become U+FFFD); false, with the
	// last error set, only when the system could not convert at all
	bool ToWide(const char* i_text, std::wstring& o_text);
	// UTF-16 to UTF-8; invalid text becomes U+FFFD
	std::string ToUtf8(const wchar_t* i_text);
}

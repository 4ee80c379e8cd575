#pragma once

// What every backend refuses of a window class before its system sees it (each with its own
// invalid-parameter code): the front's check, shared with the Win32 backend, whose system keeps
// the classes itself.
#include "Engine/Platform/Window.h"

namespace quellon::Platform
{
	inline bool IsUsableWindowClass(const sWindowClass& i_class)
	{
		return i_class.className && (i_class.className[0] != '\0') && i_class.procedure;
	}
}

#pragma once

#include "Engine/Platform/Types.h"

#include <atomic>

namespace quellon::UserMessage
{
	// The window that owns the boxes; null while there is none. Both threads read it.
	extern std::atomic<Platform::tWindow> ownerWindow;

	// A modal box with the caption "Message to User"; returns when the user has closed it. Logs
	// nothing (the caller has logged the details already).
	void Show(const char* i_format, ...) __attribute__((format(printf, 1, 2)));
}

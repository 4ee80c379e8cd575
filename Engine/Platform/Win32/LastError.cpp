// The thread's last error is the system's own
#include "Engine/Platform/Win32/Win32Internal.h"

std::uint32_t quellon::Platform::GetLastError()
{
	return static_cast<std::uint32_t>(::GetLastError());
}

void quellon::Platform::SetLastError(const std::uint32_t i_error)
{
	::SetLastError(static_cast<DWORD>(i_error));
}

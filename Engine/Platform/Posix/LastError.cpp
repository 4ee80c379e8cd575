/*
 * Holds one error code per thread, so threads never overwrite each other's.
 */
#include "Engine/Platform/Types.h"

namespace
{
	thread_local std::uint32_t t_lastError = 0;
}

std::uint32_t quellon::Platform::GetLastError()
{
	return t_lastError;
}

void quellon::Platform::SetLastError(const std::uint32_t i_error)
{
	t_lastError = i_error;
}

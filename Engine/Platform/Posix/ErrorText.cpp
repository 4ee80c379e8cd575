// Error text from strerror_r
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/SystemErrorText.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace
{
	// glibc's GNU variant returns the text, which is either in the buffer or a static string
	[[maybe_unused]] const char* TextOfStrerror(const char* const i_text, const char*)
	{
		return i_text;
	}
	// The POSIX variant (musl's, the web build's C library) fills the buffer and returns 0, or an
	// error code (or -1 with errno set)
	[[maybe_unused]] const char* TextOfStrerror(const int i_result, const char* const i_buffer)
	{
		if (i_result != 0)
		{
			if (i_result > 0)
			{
				errno = i_result;
			}
			return nullptr;
		}
		return i_buffer;
	}
}

bool quellon::Platform::GetSystemErrorText(const std::uint32_t i_code, std::string& o_text, std::uint32_t& o_formatError)
{
	if (i_code > static_cast<std::uint32_t>(INT_MAX))
	{
		return false;
	}
	char buffer[256];
	errno = 0;
	const char* const text = TextOfStrerror(::strerror_r(static_cast<int>(i_code), buffer, sizeof(buffer)), buffer);
	if (!text)
	{
		o_formatError = (errno != 0) ? static_cast<std::uint32_t>(errno) : static_cast<std::uint32_t>(EINVAL);
		return false;
	}
	// glibc's and musl's answers for a code they have no text for
	if (std::string_view(text).starts_with("Unknown error ") || (std::string_view(text) == "No error information"))
	{
		return false;
	}
	o_text = text;
	return true;
}

std::uint32_t quellon::Platform::GetInvalidArgumentError()
{
	return EINVAL;
}

bool quellon::Platform::IsFileMissingError(const std::uint32_t i_code)
{
	return (i_code == ENOENT) || (i_code == ENOTDIR);
}

bool quellon::Platform::IsFileExistsError(const std::uint32_t i_code)
{
	return i_code == EEXIST;
}

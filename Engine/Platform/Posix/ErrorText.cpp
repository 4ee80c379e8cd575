// Error text from strerror_r
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/SystemErrorText.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

bool quellon::Platform::GetSystemErrorText(const std::uint32_t i_code, std::string& o_text, std::uint32_t& o_formatError)
{
	if (i_code > static_cast<std::uint32_t>(INT_MAX))
	{
		return false;
	}
	char buffer[256];
	errno = 0;
	// The GNU variant: returns the text, which is either in the buffer or a static string
	const char* const text = ::strerror_r(static_cast<int>(i_code), buffer, sizeof(buffer));
	if (!text)
	{
		o_formatError = (errno != 0) ? static_cast<std::uint32_t>(errno) : static_cast<std::uint32_t>(EINVAL);
		return false;
	}
	// glibc's answer for a code it has no text for
	if (std::string_view(text).starts_with("Unknown error "))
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

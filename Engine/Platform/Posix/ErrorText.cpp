#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/Types.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace
{
	const char* GetOwnErrorText(const std::uint32_t i_code)
	{
		namespace ErrorCodes = quellon::Platform::ErrorCodes;
		switch (i_code)
		{
		case ErrorCodes::NoDisplay: return "No X display could be opened";
		case ErrorCodes::ClassAlreadyExists: return "A window class with this name already exists";
		case ErrorCodes::ClassDoesNotExist: return "The window class does not exist";
		case ErrorCodes::InvalidWindowHandle: return "The window handle is invalid";
		case ErrorCodes::ClassHasWindows: return "The window class still has windows";
		case ErrorCodes::XRequestFailed: return "The X server refused a request";
		case ErrorCodes::DisplayConnectionClosed: return "The X server closed the connection";
		case ErrorCodes::InvalidVersion: return "The requested OpenGL version is not supported";
		case ErrorCodes::InvalidProfile: return "The requested OpenGL profile is not supported";
		default: return nullptr;
		}
	}
}

bool quellon::Platform::GetErrorText(const std::uint32_t i_code, std::string& o_text, std::uint32_t& o_formatError)
{
	o_formatError = 0;
	if (const char* const ownText = GetOwnErrorText(i_code))
	{
		o_text = ownText;
		return true;
	}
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

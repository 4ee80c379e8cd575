// Error text from FormatMessageW, for the system's codes and the platform layer's own
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/Win32/Win32Internal.h"

namespace
{
	// The platform layer's own codes carry the customer bit (bit 29), so they never collide with
	// the system's; the system has no text for them
	const char* GetOwnErrorText(const std::uint32_t i_code)
	{
		namespace ErrorCodes = quellon::Platform::ErrorCodes;
		switch (i_code)
		{
		case ErrorCodes::NoDisplay: return "No display could be opened";
		case ErrorCodes::ClassAlreadyExists: return "A window class with this name already exists";
		case ErrorCodes::ClassDoesNotExist: return "The window class does not exist";
		case ErrorCodes::InvalidWindowHandle: return "The window handle is invalid";
		case ErrorCodes::ClassHasWindows: return "The window class still has windows";
		case ErrorCodes::XRequestFailed: return "The display server refused a request";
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
	wchar_t* buffer = nullptr;
	// Language 0 is the system's own search order, which ends in English: a named language (even
	// the user's default) finds nothing where the interface language has no text for the code
	const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
		static_cast<DWORD>(i_code), 0, reinterpret_cast<LPWSTR>(&buffer), 1, nullptr);
	bool found = false;
	if (length != 0)
	{
		o_text = Win32::ToUtf8(buffer);
		found = true;
	}
	else
	{
		const DWORD formatError = ::GetLastError();
		// The code simply has no text
		o_formatError = (formatError == ERROR_MR_MID_NOT_FOUND) ? 0u : static_cast<std::uint32_t>(formatError);
	}
	if (buffer)
	{
		::LocalFree(buffer);
	}
	return found;
}

std::uint32_t quellon::Platform::GetInvalidArgumentError()
{
	return ERROR_INVALID_PARAMETER;
}

bool quellon::Platform::IsFileMissingError(const std::uint32_t i_code)
{
	return (i_code == ERROR_FILE_NOT_FOUND) || (i_code == ERROR_PATH_NOT_FOUND);
}

// Error text from FormatMessageW
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/SystemErrorText.h"
#include "Engine/Platform/Win32/Win32Internal.h"

bool quellon::Platform::GetSystemErrorText(const std::uint32_t i_code, std::string& o_text, std::uint32_t& o_formatError)
{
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

bool quellon::Platform::IsFileExistsError(const std::uint32_t i_code)
{
	return (i_code == ERROR_FILE_EXISTS) || (i_code == ERROR_ALREADY_EXISTS);
}

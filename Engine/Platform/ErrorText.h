#pragma once

#include <cstdint>
#include <string>

// Text for the last-error codes of the platform layer (errno values and Platform::ErrorCodes)
namespace quellon::Platform
{
	// True with the system's text in o_text. False when there is none: o_formatError is then 0 when
	// the code simply has no description, else the error that getting the text failed with.
	bool GetErrorText(std::uint32_t i_code, std::string& o_text, std::uint32_t& o_formatError);

	// The system's own code for an argument that can't be used (EINVAL on Linux,
	// ERROR_INVALID_PARAMETER on Windows), for callers above the platform layer that fail that way
	std::uint32_t GetInvalidArgumentError();

	// Whether a failed open means that the file, or a folder on its path, doesn't exist
	bool IsFileMissingError(std::uint32_t i_code);
	// Whether a failed exclusive create means that something already has the name
	bool IsFileExistsError(std::uint32_t i_code);
}

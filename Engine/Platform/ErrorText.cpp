// The platform layer's own codes have texts of their own; every other code is the system's
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/SystemErrorText.h"
#include "Engine/Platform/Types.h"

namespace
{
	// The codes carry the customer bit (bit 29), so they never collide with the system's
	const char* GetOwnErrorText(const std::uint32_t i_code)
	{
		namespace ErrorCodes = quellon::Platform::ErrorCodes;
		switch (i_code)
		{
#ifdef _WIN32
		// There is no X server on Windows: the same failures name the display in general
		case ErrorCodes::NoDisplay: return "No display could be opened";
		case ErrorCodes::XRequestFailed: return "The display server refused a request";
		case ErrorCodes::DisplayConnectionClosed: return "The display server closed the connection";
#else
		case ErrorCodes::NoDisplay: return "No X display could be opened";
		case ErrorCodes::XRequestFailed: return "The X server refused a request";
		case ErrorCodes::DisplayConnectionClosed: return "The X server closed the connection";
#endif
		case ErrorCodes::ClassAlreadyExists: return "A window class with this name already exists";
		case ErrorCodes::ClassDoesNotExist: return "The window class does not exist";
		case ErrorCodes::InvalidWindowHandle: return "The window handle is invalid";
		case ErrorCodes::ClassHasWindows: return "The window class still has windows";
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
	return GetSystemErrorText(i_code, o_text, o_formatError);
}

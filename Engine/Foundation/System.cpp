/*
 * Turns a system error code into text for a log message, with the bare number as the fallback when
 * the platform gives no description.
 */
#include "Engine/Foundation/System.h"

#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/PlatformName.h"

std::string quellon::System::GetLastErrorText(const std::uint32_t i_errorCode)
{
	std::string text;
	std::uint32_t formatError = 0;
	if (Platform::GetErrorText(i_errorCode, text, formatError))
	{
		// Removes the whole run of line breaks at the end, so the text can stand inside a log
		// line.
		while (!text.empty() && ((text.back() == '\r') || (text.back() == '\n')))
		{
			text.pop_back();
		}
		return text;
	}
	text = QUELLON_PLATFORM_NAME " System Code " + std::to_string(i_errorCode);
	// Still 0 after the failed lookup: there is no description, as opposed to an error while
	// fetching it.
	if (formatError == 0)
	{
		text += " (no text description exists)";
	}
	else
	{
		text += " (" QUELLON_PLATFORM_NAME " failed to format a text description with error code " + std::to_string(formatError) + ")";
	}
	return text;
}

/*
 * Checks the texts for error codes: those of the system, those the platform layer adds for its own
 * codes, and the fallback that names a code without a text by its number.
 */
#include "Engine/Foundation/System.h"

#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Types.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
	using namespace quellon;

	TEST(GetLastErrorText, SystemTextsOwnTextsAndCodesWithoutText)
	{
		struct sCase
		{
			std::uint32_t code;
			const char* text;
		};
		// The last two rows hold on every platform. The fallback prints the code as an unsigned
		// decimal, so 0xFFFFFFFF becomes 4294967295 and not -1.
		const sCase cases[] = {
#ifndef _WIN32
			// The Windows texts are checked with the Win32 backend (they differ between Windows and Wine)
			{ ENOENT, "No such file or directory" },
			{ EACCES, "Permission denied" },
			{ Platform::ErrorCodes::NoDisplay, "No X display could be opened" },
#endif
			{ 100000, QUELLON_PLATFORM_NAME " System Code 100000 (no text description exists)" },
			{ 0xFFFFFFFFu, QUELLON_PLATFORM_NAME " System Code 4294967295 (no text description exists)" },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.code);
			EXPECT_EQ(System::GetLastErrorText(c.code), c.text);
		}
	}

	TEST(GetLastErrorText, EveryPlatformCodeHasItsOwnText)
	{
		namespace ErrorCodes = Platform::ErrorCodes;
		for (const std::uint32_t code : { ErrorCodes::NoDisplay, ErrorCodes::ClassAlreadyExists, ErrorCodes::ClassDoesNotExist,
				 ErrorCodes::InvalidWindowHandle, ErrorCodes::ClassHasWindows, ErrorCodes::XRequestFailed, ErrorCodes::DisplayConnectionClosed,
				 ErrorCodes::InvalidVersion, ErrorCodes::InvalidProfile })
		{
			const std::string text = System::GetLastErrorText(code);
			// A code without a text of its own would get the fallback, which contains this phrase.
			EXPECT_EQ(text.find(QUELLON_PLATFORM_NAME " System Code"), std::string::npos) << text;
			EXPECT_FALSE(text.empty());
		}
	}
}

#include "Engine/Foundation/System.h"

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
		const sCase cases[] = {
			{ ENOENT, "No such file or directory" },
			{ EACCES, "Permission denied" },
			{ Platform::ErrorCodes::NoDisplay, "No X display could be opened" },
			{ 100000, "Linux System Code 100000 (no text description exists)" },
			{ 0xFFFFFFFFu, "Linux System Code 4294967295 (no text description exists)" },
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
				 ErrorCodes::InvalidWindowHandle, ErrorCodes::ClassHasWindows, ErrorCodes::XRequestFailed, ErrorCodes::InvalidVersion,
				 ErrorCodes::InvalidProfile })
		{
			const std::string text = System::GetLastErrorText(code);
			EXPECT_EQ(text.find("Linux System Code"), std::string::npos) << text;
			EXPECT_FALSE(text.empty());
		}
	}
}

/*
 * Checks the caption, text and owner of the boxes that UserMessage::Show opens. The test platform
 * records each box instead of the test having to look at a screen, and GetLastBox reads the
 * newest, so a check has to come before the next Show.
 */
#include "Engine/Foundation/UserMessage.h"

#include "Engine/Platform/Test/TestPlatform.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
	using namespace quellon;

	// EXPECT_FALSE lets the function go on, so an empty list must not reach back(); an ASSERT
	// can't be used in a function that returns a value.
	Platform::Test::sShownMessageBox GetLastBox()
	{
		const auto boxes = Platform::Test::GetMessageBoxes();
		EXPECT_FALSE(boxes.empty());
		return boxes.empty() ? Platform::Test::sShownMessageBox{} : boxes.back();
	}

	TEST(UserMessage, ShowsTheFormattedTextWithTheCaptionAndTheOwner)
	{
		const Tests::cTestDirectory directory;
		UserMessage::Show("Initialization failed! (Check the log file for details.) %s", "This program will now exit.");
		Platform::Test::sShownMessageBox box = GetLastBox();
		EXPECT_EQ(box.caption, "Message to User");
		EXPECT_EQ(box.text, "Initialization failed! (Check the log file for details.) This program will now exit.");
		EXPECT_EQ(box.owner, nullptr);

		// Any non-null handle will do: the backend only records it
		const auto owner = reinterpret_cast<Platform::tWindow>(&box);
		UserMessage::ownerWindow = owner;
		UserMessage::Show("owned");
		EXPECT_EQ(GetLastBox().owner, owner);
		// ownerWindow outlives this test but box doesn't, so the pointer is cleared before it
		// dangles.
		UserMessage::ownerWindow = nullptr;

		EXPECT_FALSE(std::filesystem::exists("quellon.log")) << "the box logs nothing itself";
	}

	TEST(UserMessage, TextsThatDontFitOrDontFormatAreStillShown)
	{
		// 511 characters and the terminator fill the 512 of the buffer exactly.
		const std::string fits(511, 'x');
		UserMessage::Show("%s", fits.c_str());
		EXPECT_EQ(GetLastBox().text, fits);

		// One character more: 512 and the terminator make the 513 in the message, and the final z
		// is what gets cut off.
		UserMessage::Show("%s", (std::string(511, 'y') + "z").c_str());
		EXPECT_EQ(GetLastBox().text,
			"FORMATTING ERROR! (The internal user output buffer of size 512 was not big enough to hold the formatted message of length 513.) "
			"Cut-off message is:\n\t" +
				std::string(511, 'y'));

#ifndef _WIN32
		// Windows' C runtime formats any wide character in the C locale, so there formatting can't
		// fail this way
		UserMessage::Show("Name: %ls", L"\u00e9");
		// The C locale has no encoding for this character, so the format string is shown with its
		// %ls unreplaced.
		EXPECT_EQ(GetLastBox().text, "ENCODING ERROR! Unformatted message was:\n\tName: %ls");
#endif
	}

	TEST(UserMessage, InvalidUtf8BecomesTheReplacementCharacter)
	{
		UserMessage::Show("Bad byte: %s", "a\xFF" "b");
		EXPECT_EQ(GetLastBox().text, "Bad byte: a\xEF\xBF\xBD" "b");
	}
}

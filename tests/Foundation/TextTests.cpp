#include "Engine/Foundation/Text.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/ErrorText.h"
#include "PlatformTexts.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
	using namespace quellon;
	using Tests::cTestDirectory;

	TEST(Text, Utf8ToUtf16ReplacesEachMaximalInvalidSubsequence)
	{
		struct sCase
		{
			const char* utf8;
			std::u16string utf16;
		};
		// Some literals are split, as in "a\x80" "b", because a hex escape takes in every hex
		// digit that follows it, so "\x80b" would be one escape too large for a char. In the
		// overlong row E0 80 80, E0 only accepts A0 to BF next, so E0 is one replacement and each
		// stray 80 is another: three in all.
		const sCase cases[] = {
			{ "", u"" },
			{ "plain", u"plain" },
			{ "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9" },
			{ "\xE2\x82\xAC", u"\u20AC" },
			{ "\xEF\xBF\xBF", u"\uFFFF" },
			{ "\xF0\x9F\x98\x80", u"\U0001F600" },
			{ "\xF4\x8F\xBF\xBF", u"\U0010FFFF" },
			// A continuation byte alone, bytes that never start anything
			{ "a\x80" "b", u"a\uFFFDb" },
			{ "\xC0\xAF\xFF\xF5", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
			// A truncated sequence is one replacement, also at the end of the string
			{ "\xE2\x82" "A", u"\uFFFDA" },
			{ "\xF0\x9F\x98" "A", u"\uFFFDA" },
			{ "x\xF0\x9F\x98", u"x\uFFFD" },
			{ "\xC3", u"\uFFFD" },
			// Overlong forms, surrogates and values above U+10FFFF break at their second byte
			{ "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD" },
			{ "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" },
			{ "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
			{ "\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.utf8);
			EXPECT_EQ(Text::Utf8ToUtf16(c.utf8), c.utf16);
		}
	}

	TEST(Text, Utf16ToUtf8PairsSurrogatesAndReplacesLoneOnes)
	{
		struct sCase
		{
			std::u16string utf16;
			std::string utf8;
		};
		const sCase cases[] = {
			{ u"", "" },
			{ u"A\u00E9\u20AC\U0001F600\U0010FFFF", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF" },
			{ u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80" },
			{ std::u16string{ 0xD83D }, "\xEF\xBF\xBD" },
			{ std::u16string{ 0xDE00, u'a' }, "\xEF\xBF\xBD" "a" },
			{ std::u16string{ 0xD83D, u'a', 0xD83D, 0xDE00 }, "\xEF\xBF\xBD" "a\xF0\x9F\x98\x80" },
			{ std::u16string{ 0xD83D, 0xD83D, 0xDE00 }, "\xEF\xBF\xBD\xF0\x9F\x98\x80" },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.utf8);
			EXPECT_EQ(Text::Utf16ToUtf8(c.utf16.c_str()), c.utf8);
		}
	}

	TEST(Text, ValidTextSurvivesTheRoundTrip)
	{
		// Has characters of one, two, three and four UTF-8 bytes, so each length passes through
		// both directions.
		const char* const text = "Ein Gr\xC3\xBC\xC3\x9F aus \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8D\xB5 und \xE2\x82\xAC 5";
		EXPECT_EQ(Text::Utf16ToUtf8(Text::Utf8ToUtf16(text).c_str()), text);
	}

	TEST(Text, OnlyAMissingInputIsLoggedAndGivesTheFallback)
	{
		const cTestDirectory directory;
		EXPECT_EQ(Text::Utf8ToUtf16(""), u"");
		EXPECT_EQ(Text::Utf16ToUtf8(u""), "");
		EXPECT_EQ(Text::Utf8ToUtf16("\xFF"), u"\uFFFD");
		// Has to stay ahead of the null inputs, because their log entries create the file.
		EXPECT_FALSE(std::filesystem::exists("quellon.log")) << "valid and invalid text are converted without logging";

		EXPECT_EQ(Text::Utf8ToUtf16(nullptr), u"INVALIDCONVERSION");
		EXPECT_EQ(Text::Utf16ToUtf8(nullptr), "INVALIDCONVERSION");
		static_cast<void>(Log::CleanUp());
		// The system's text for an unusable argument ("Invalid argument" on Linux)
		const std::string invalidArgument = System::GetLastErrorText(Platform::GetInvalidArgumentError());
		// The entries follow the order of the two null calls. Only the UTF-8 one goes on to print
		// its input, which shows as "(null)".
		EXPECT_EQ(Tests::ReadLog(),
			Tests::WithLogLineEnds("Re-opened log file\n" QUELLON_PLATFORM_NAME
								   " couldn't calculate how many code units are required to convert a UTF-8 string to UTF-16: " +
				invalidArgument + "\n\tThe UTF-8 string is:\n(null)\n" QUELLON_PLATFORM_NAME
								  " couldn't calculate how many code units are required to convert a UTF-16 string to UTF-8: " +
				invalidArgument + "\nClosing log file\n"));
#ifndef _WIN32
		// Pins the text itself, since the comparison above would hold with whatever
		// GetLastErrorText returned.
		EXPECT_EQ(invalidArgument, "Invalid argument");
#endif
	}

	TEST(Text, EscapeControlBytesShowsEveryControlByteAsHexAndKeepsTheRest)
	{
		using namespace std::string_literals;
		struct sCase
		{
			// Strings rather than pointers, because one row has a NUL in the middle: "a\0b"s keeps
			// all three characters, where a C string would end after the first.
			std::string text, escaped;
		};
		const sCase cases[] = {
			{ "", "" },
			// Tab, blanks, a backslash and UTF-8 stay as they are
			{ "a\tb c\\x1b \xC3\xA9 \x80\xFF", "a\tb c\\x1b \xC3\xA9 \x80\xFF" },
			{ "LightAttack", "LightAttack" },
			// A title-setting sequence of a terminal, and one that clears the screen
			{ "\x1b]0;owned\x07Light", "\\x1b]0;owned\\x07Light" },
			{ "\x1b[2J", "\\x1b[2J" },
			// The ends of the range: NUL, line ends, 0x1F, DEL; 0x20 and 0x7E are text
			{ "a\0b"s, "a\\x00b" },
			{ "\r\n\x1f\x7f \x7e", "\\x0d\\x0a\\x1f\\x7f ~" },
		};
		for (const sCase& testCase : cases)
		{
			EXPECT_EQ(Text::EscapeControlBytes(testCase.text), testCase.escaped) << testing::PrintToString(testCase.text);
			// Escaping turns one control byte into the four characters of \xNN and leaves the rest
			// alone, so the strings differ exactly when there is a control byte. The row with a
			// written-out backslash and x1b is the same on both sides, so false is expected for
			// it.
			EXPECT_EQ(Text::HasControlBytes(testCase.text), testCase.text != testCase.escaped);
		}
	}

	// A path named in a sentence of the log: the start and the file name stay readable, the middle
	// gives way, and no UTF-8 character is cut in two
	TEST(Text, ShortenForASentenceKeepsTheStartAndTheEndOfALongPath)
	{
		const std::string head(100, 'h'), middle(50, 'm'), tail(97, 't');
		// A two-byte character (e acute) and a three-byte one (the euro sign)
		const std::string eAcute = "\xC3\xA9", euro = "\xE2\x82\xAC";
		struct sCase
		{
			const char* name;
			std::string text, shortened;
		};
		const sCase cases[] = {
			{ "empty", "", "" },
			{ "as long as a sentence takes", std::string(200, 'p'), std::string(200, 'p') },
			{ "one byte longer", head + "m" + tail + "ttt", head + "..." + tail },
			{ "much longer", head + middle + middle + tail, head + "..." + tail },
			// The head's last byte would be the first of e acute: the whole character goes
			{ "a character across the head's end", std::string(99, 'h') + eAcute + middle + tail, std::string(99, 'h') + "..." + tail },
			// The tail would start inside the euro sign: the whole character goes
			{ "a character across the tail's start", head + middle + euro + std::string(96, 't'), head + "..." + std::string(96, 't') },
		};
		for (const sCase& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			const std::string shortened = Text::ShortenForASentence(testCase.text);
			EXPECT_EQ(shortened, testCase.shortened);
			EXPECT_LE(shortened.size(), Text::LongestInASentence);
		}
	}
}

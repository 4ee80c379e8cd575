/*
 * Checks the log through its return codes and the text it leaves on disk. Each test begins with a
 * cTestDirectory, which leaves the log closed and quellon.log removed, so the next line written to
 * the file comes after "Re-opened log file". A test then logs, usually closes the log with
 * CleanUp, and compares the text. Process start and exit are observed in a helper program run as a
 * child. The file name and the line sink outlive a test, so the tests that change them put them
 * back.
 */
#include "Engine/Foundation/Log.h"

#include "PlatformTexts.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	using namespace quellon;
	using Tests::cTestDirectory;
	using Tests::ReadLog;

	// Everything after the first line of a log that was re-opened in a fresh directory
	std::string ReadAfterReopenLine()
	{
		const std::string contents = ReadLog();
		const std::string reopened = Tests::WithLogLineEnds("Re-opened log file\n");
		EXPECT_EQ(contents.substr(0, reopened.size()), reopened);
		// EXPECT_EQ doesn't stop the test, so the log may be shorter than the expected line here.
		// The min keeps substr from throwing and gives an empty string instead.
		return contents.substr(std::min(contents.size(), reopened.size()));
	}

	// The cTestDirectory constructor has already opened the log in this process, so a first
	// opening can only be seen in a new one. The child inherits the current directory, so its log
	// lands in the test's directory.
	int RunHelper(const std::string& i_mode)
	{
		// The quotes keep a helper path with spaces in one piece; i_mode is passed unquoted.
		const std::string command = std::string(QUELLON_TEST_LAUNCHER "\"") + QUELLON_LOG_EXIT_HELPER + "\" " + i_mode;
		return std::system(command.c_str());
	}

	TEST(Log, FirstUseOfAProcessTruncatesAndStartsWithTheOpenedLine)
	{
		const cTestDirectory directory;
		// None of this text is in the expected log below, which shows that a first opening
		// truncates.
		TestSupport::WriteTextFile("quellon.log", "left over from an earlier run\nand more\n");
		ASSERT_EQ(RunHelper("first"), 0);
		EXPECT_EQ(ReadLog(), Tests::WithLogLineEnds("Opened log file \"quellon.log\"\nMain ran\nClosing log file\n"));
	}

	TEST(Log, ExitHandlersStillReachTheFileAfterCleanUpAndAfterTheStreamWasDestroyed)
	{
		const cTestDirectory directory;
		ASSERT_EQ(RunHelper("exit"), 0);
#ifdef _WIN32
		// MinGW runs destructor functions before the exit handlers, so there the helper's late
		// message comes first, while the stream still exists
		EXPECT_EQ(ReadLog(),
			Tests::WithLogLineEnds("Opened log file \"quellon.log\"\n"
								   "Main ran\n"
								   "Closing log file\n"
								   "Re-opened log file\n"
								   "Logged after the log was destroyed\n"
								   "An exit handler logged\n"
								   "Closing log file\n"));
#else
		// Here the stream is already gone when the last message arrives, so the log opens a second
		// time and says so in a different line.
		EXPECT_EQ(ReadLog(),
			Tests::WithLogLineEnds("Opened log file \"quellon.log\"\n"
								   "Main ran\n"
								   "Closing log file\n"
								   "Re-opened log file\n"
								   "An exit handler logged\n"
								   "Closing log file\n"
								   "Re-opened log file after it had been destroyed\n"
								   "Logged after the log was destroyed\n"
								   "Closing log file\n"));
#endif
	}

	// An application names its own log (iApplication::GetLogFileName); null or empty is the default
	TEST(Log, WritesTheFileThatTheApplicationNames)
	{
		const cTestDirectory directory;
		// The log is closed at this point, so the new name takes effect with the Initialize below.
		Log::SetFileName("MyGame.log");
		EXPECT_STREQ(Log::GetFileName(), "MyGame.log");
		EXPECT_EQ(Log::Initialize(), ResultCodes::Success);
		EXPECT_EQ(Log::Message("the application's own"), ResultCodes::Success);
		EXPECT_EQ(Log::CleanUp(), ResultCodes::Success);
		const std::string text = TestSupport::ReadWholeText("MyGame.log");
		EXPECT_TRUE(text.ends_with(Tests::WithLogLineEnds("the application's own\nClosing log file\n"))) << text;
		EXPECT_FALSE(std::filesystem::exists("quellon.log"));
		// Besides checking the default, this restores the name for later tests in the same
		// process, which read quellon.log.
		for (const char* const name : { static_cast<const char*>(nullptr), "" })
		{
			Log::SetFileName(name);
			EXPECT_STREQ(Log::GetFileName(), "quellon.log");
		}
	}

	TEST(Log, WriteAfterCleanUpAppendsAndCleanUpOfAClosedLogWritesNothing)
	{
		const cTestDirectory directory;
		// Written after the constructor removed the old file, so "kept" survives only if
		// re-opening appends.
		TestSupport::WriteTextFile("quellon.log", "kept\n");
		EXPECT_EQ(Log::Message("one %d", 1), ResultCodes::Success);
		EXPECT_EQ(Log::CleanUp(), ResultCodes::Success);
		EXPECT_EQ(Log::CleanUp(), ResultCodes::Success);
		EXPECT_EQ(Log::Message("two\tand a tab"), ResultCodes::Success);
		EXPECT_EQ(Log::CleanUp(), ResultCodes::Success);
		// "kept" stays outside WithLogLineEnds because the test wrote that line itself, with a
		// plain line break on every platform.
		EXPECT_EQ(ReadLog(),
			"kept\n" + Tests::WithLogLineEnds("Re-opened log file\none 1\nClosing log file\nRe-opened log file\ntwo\tand a tab\nClosing log file\n"));
	}

	TEST(Log, ErrorFlushesAtOnce)
	{
		const cTestDirectory directory;
		EXPECT_EQ(Log::Error("Something failed: %s", "the reason"), ResultCodes::Success);
		// Read while the log is still open
		EXPECT_EQ(ReadLog(), Tests::WithLogLineEnds("Re-opened log file\nSomething failed: the reason\n"));
	}

	TEST(Log, MessagesOf511CharactersFitAndLongerOnesAreCutWithANote)
	{
		const cTestDirectory directory;
		const std::string fits(511, 'a');
		// With the terminating zero, 511 characters just fill the 512-byte buffer. This text has
		// 512, so it needs 513, the length named in the note, and the final "c" is what gets cut.
		const std::string tooLong = std::string(511, 'b') + "c";
		EXPECT_EQ(Log::Message("%s", fits.c_str()), ResultCodes::Success);
		EXPECT_EQ(Log::Error("%s", tooLong.c_str()), ResultCodes::Failure);
		static_cast<void>(Log::CleanUp());
		EXPECT_EQ(ReadAfterReopenLine(),
			Tests::WithLogLineEnds(fits + "\n" +
				"FORMATTING ERROR! (The internal logging buffer of size 512 was not big enough to hold the formatted message of length 513.) "
				"Cut-off message is:\n\t" +
				std::string(511, 'b') + "\nClosing log file\n"));
	}

	TEST(Log, ASinkTakesEveryLineInPlaceOfTheFileUntilItIsRemoved)
	{
		const cTestDirectory directory;
		// Copies each line into a string of its own, so nothing depends on the view after the call
		// returns.
		struct sLines final : iLogLineSink
		{
			std::vector<std::string> lines;
			void OnLogLine(const std::string_view i_line) override { lines.emplace_back(i_line); }
		} sink;
		Log::SetLineSink(&sink);
		EXPECT_EQ(Log::Initialize(), ResultCodes::Success);
		EXPECT_EQ(Log::Message("one %d", 1), ResultCodes::Success);
		EXPECT_EQ(Log::Error("two"), ResultCodes::Success);
		// Cut as the file would have it
		EXPECT_EQ(Log::Message("%s", std::string(600, 'x').c_str()), ResultCodes::Failure);
		EXPECT_EQ(Log::CleanUp(), ResultCodes::Success);
		// The sink is a local object, so it has to be removed before the test ends, or later lines
		// would go to a destroyed object.
		Log::SetLineSink(nullptr);
		EXPECT_FALSE(std::filesystem::exists("quellon.log"));
		// Three messages give three lines: Initialize and CleanUp pass no opening or closing line
		// to the sink. The assertion also guards the indexing below.
		ASSERT_EQ(sink.lines.size(), 3u);
		EXPECT_EQ(sink.lines[0], "one 1");
		EXPECT_EQ(sink.lines[1], "two");
		EXPECT_TRUE(sink.lines[2].starts_with("FORMATTING ERROR! ")) << sink.lines[2];

		EXPECT_EQ(Log::Message("three"), ResultCodes::Success);
		static_cast<void>(Log::CleanUp());
		EXPECT_EQ(ReadAfterReopenLine(), Tests::WithLogLineEnds("three\nClosing log file\n"));
	}

#ifndef _WIN32
	// Windows' C runtime formats any wide character in the C locale, so there formatting can't fail
	// this way
	TEST(Log, AMessageThatFailsToFormatWritesItsFormatString)
	{
		const cTestDirectory directory;
		// The C locale can't encode this character, so formatting reports an error
		EXPECT_EQ(Log::Message("Name: %ls", L"\u00e9t\u00e9"), ResultCodes::Failure);
		static_cast<void>(Log::CleanUp());
		// Plain line breaks are enough, as this test isn't built for Windows.
		EXPECT_EQ(ReadAfterReopenLine(), "ENCODING ERROR! Unformatted message was:\n\tName: %ls\nClosing log file\n");
	}
#endif

	TEST(Log, AFileThatCantBeOpenedFailsEveryWrite)
	{
		const cTestDirectory directory;
		// A directory that holds the log's name makes every attempt to open the file fail.
		std::filesystem::create_directory("quellon.log");
		EXPECT_EQ(Log::Initialize(), ResultCodes::Failure);
		EXPECT_EQ(Log::Message("lost"), ResultCodes::Failure);
		EXPECT_EQ(Log::Error("lost too"), ResultCodes::Failure);
		// Nothing was opened, so there is nothing to close, and that counts as success.
		EXPECT_EQ(Log::CleanUp(), ResultCodes::Success);
		EXPECT_TRUE(std::filesystem::is_directory("quellon.log"));
	}
}

// The program's command line: --record FILE or --replay FILE, and one clear error for anything else

#include "Game/ProgramOptions.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

namespace quellon::GameTests
{
	namespace
	{
		using ProgramOptions = cInTemporaryDirectory;

		// A command line that must read without error and the values it must leave behind. The
		// last field defaults to false, so just the two --partial rows spell it out.
		struct sGoodCase
		{
			const char* commandLine;
			const char* recordPath;
			const char* replayPath;
			bool isPartialReplay = false;
		};

		struct sBadCase
		{
			const char* commandLine;
			// The end of the expected log line. It is compared with EndsWith, so whatever the log
			// writes in front of the message is left open.
			const char* error;
		};
	}

	TEST_F(ProgramOptions, RecordOrReplayNamesItsFile)
	{
		const sGoodCase cases[] = {
			{ "", "", "" },
			{ "--record session.txt", "session.txt", "" },
			{ "--replay \"my sessions/first one.txt\"", "", "my sessions/first one.txt" },
			{ "  --record\tC:\\sessions\\a.txt ", "C:\\sessions\\a.txt", "" },
			{ "--replay cut.txt --partial", "", "cut.txt", true },
			{ "--partial --replay cut.txt", "", "cut.txt", true },
		};
		for (const auto& testCase : cases)
		{
			sProgramOptions options;
			// A stale path goes in first, so the rows that expect an empty recordPath, such as the
			// --replay ones, pass only if Read clears what the object held before.
			options.recordPath = "left over";
			EXPECT_TRUE(options.Read(testCase.commandLine).IsSuccess()) << testCase.commandLine;
			EXPECT_EQ(options.recordPath, testCase.recordPath) << testCase.commandLine;
			EXPECT_EQ(options.replayPath, testCase.replayPath) << testCase.commandLine;
			EXPECT_EQ(options.isPartialReplay, testCase.isPartialReplay) << testCase.commandLine;
		}
		EXPECT_THAT(TakeLogLines(), testing::IsEmpty());
	}

	TEST_F(ProgramOptions, AnythingElseIsOneClearErrorAndReadsAsNothing)
	{
		const sBadCase cases[] = {
			{ "--recrod session.txt", "The command line has an unknown option \"--recrod\": the program takes --record FILE or --replay FILE [--partial]" },
			{ "session.txt", "The command line has an unknown option \"session.txt\": the program takes --record FILE or --replay FILE [--partial]" },
			{ "--replay a.txt extra", "The command line has an unknown option \"extra\": the program takes --record FILE or --replay FILE [--partial]" },
			{ "--record", "The option --record needs a file name after it" },
			{ "--replay \"\"", "The option --replay needs a file name after it" },
			{ "--record --replay a.txt", "The option --record needs a file name after it" },
			{ "--record a.txt --replay b.txt", "The command line may give only one of --record FILE and --replay FILE" },
			{ "--replay a.txt --replay b.txt", "The command line may give only one of --record FILE and --replay FILE" },
			{ "--partial", "The option --partial goes only with --replay FILE" },
			{ "--record a.txt --partial", "The option --partial goes only with --replay FILE" },
			{ "--replay a.txt --partial --partial", "The option --partial is given twice" },
		};
		for (const auto& testCase : cases)
		{
			sProgramOptions options;
			// Starting from true shows that a failed Read resets the flag, even for a line such as
			// "--recrod session.txt" that doesn't mention --partial.
			options.isPartialReplay = true;
			EXPECT_TRUE(options.Read(testCase.commandLine).IsFailure()) << testCase.commandLine;
			EXPECT_FALSE(options.isPartialReplay) << testCase.commandLine;
			// Nothing half read survives: "--record a.txt --replay b.txt" leaves both paths empty,
			// although its first half is fine alone.
			EXPECT_EQ(options.recordPath, "") << testCase.commandLine;
			EXPECT_EQ(options.replayPath, "") << testCase.commandLine;
			const auto lines = TakeLogLines();
			// An ASSERT rather than an EXPECT, because the next line reads lines[0], which doesn't
			// exist when nothing was logged.
			ASSERT_EQ(lines.size(), 1u) << testCase.commandLine;
			EXPECT_THAT(lines[0], testing::EndsWith(testCase.error)) << testCase.commandLine;
		}
	}
}

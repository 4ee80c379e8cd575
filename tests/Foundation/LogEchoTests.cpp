// The log's echo to a terminal, in a process of its own whose standard output is a pseudo-terminal:
// lines arrive there as they are written, a paused terminal holds up neither the lines nor the end
// of the process, and the file keeps every line whatever the terminal does
#include "tests/Support/ChildProcess.h"
#include "tests/Support/PseudoTerminal.h"
#include "tests/Support/TestFiles.h"
#include "tests/Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;

	// Generous, for the sanitizer builds on a busy machine; no case waits this long when it passes
	constexpr std::uint32_t s_timeout = 30000;

	std::vector<std::string> SplitLines(const std::string& i_text)
	{
		std::vector<std::string> lines;
		std::istringstream stream(i_text);
		for (std::string line; std::getline(stream, line);)
		{
			lines.push_back(line);
		}
		return lines;
	}

	// The helper, its standard output the terminal, its standard input a pipe the test writes to
	class LogEcho : public testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(terminal.IsOpen()) << terminal.GetError();
			ASSERT_FALSE(directory.GetPath().empty());
			ASSERT_EQ(pipe(input), 0);
			logPath = directory.GetPath() + "/quellon.log";
		}

		void TearDown() override
		{
			for (const int end : input)
			{
				if (end >= 0)
				{
					close(end);
				}
			}
		}

		void Start(const int i_lineCount)
		{
			helper.SetStandardStreams(terminal.GetChildEnd(), input[0]);
			ASSERT_TRUE(helper.Start(QUELLON_LOG_ECHO_HELPER, directory.GetPath(), { std::to_string(i_lineCount) })) << helper.GetStartError();
			close(input[0]);
			input[0] = -1;
		}

		// Lets the helper log its last line and end; how long the end took
		std::chrono::milliseconds LetGoAndWaitForTheEnd()
		{
			const auto start = std::chrono::steady_clock::now();
			EXPECT_EQ(write(input[1], "x", 1), 1);
			EXPECT_TRUE(helper.WaitForExit(s_timeout));
			const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
			EXPECT_EQ(helper.GetExitCode(), 0) << helper.GetStandardError();
			EXPECT_EQ(helper.GetStandardError(), "");
			return duration;
		}

		bool WaitForTheFileToHold(const std::string& i_line) const
		{
			return WaitUntil([&] { return ReadWholeText(logPath).find(i_line + "\n") != std::string::npos; }, s_timeout);
		}

		cPseudoTerminal terminal;
		cTemporaryDirectory directory;
		cChildProcess helper;
		int input[2] = { -1, -1 };
		std::string logPath;
	};

	// 1 + the burst + 4: the opened line, the burst, then the four lines around the wait and the end
	std::vector<std::string> ExpectedFileLines(const int i_lineCount)
	{
		std::vector<std::string> lines{ "Opened log file \"quellon.log\"" };
		for (int i = 1; i <= i_lineCount; ++i)
		{
			lines.push_back("Line " + std::to_string(i) + " of the burst, padded to about a hundred characters: ..........................");
		}
		lines.insert(lines.end(), { "The burst is logged", "Waiting for the test", "The test let it go", "Closing log file" });
		return lines;
	}
}

TEST_F(LogEcho, EveryLineReachesAReadingTerminalBeforeTheFileHasIt)
{
	Start(50);
	// The line waits in the file's buffer (a message does not flush) but is on the terminal already
	ASSERT_TRUE(terminal.WaitForText("Waiting for the test\n", s_timeout)) << terminal.GetText();
	EXPECT_EQ(ReadWholeText(logPath).find("Waiting for the test"), std::string::npos);
	LetGoAndWaitForTheEnd();

	// Exactly the file's lines, LF only, nothing else
	ASSERT_TRUE(terminal.WaitForText("Closing log file\n", s_timeout)) << terminal.GetText();
	const auto file = ReadTextLines(logPath).value_or(std::vector<std::string>{});
	EXPECT_EQ(file, ExpectedFileLines(50));
	EXPECT_EQ(terminal.GetText(), ReadWholeText(logPath));
}

TEST_F(LogEcho, APausedTerminalHoldsUpNoLineAndTheFileKeepsEveryOneWhileTheTerminalIsToldWhatItMissed)
{
	// About 300 kB, several times what the echo queues for a terminal that takes nothing
	constexpr int lineCount = 3000;
	ASSERT_TRUE(terminal.Pause());
	Start(lineCount);
	// The whole burst is logged and flushed while the terminal takes nothing
	ASSERT_TRUE(WaitForTheFileToHold("The burst is logged"));
	EXPECT_EQ(terminal.GetText(), "");

	// Resumed, the terminal gets what was queued, then one line for the lines that found no room
	ASSERT_TRUE(terminal.Resume());
	ASSERT_TRUE(terminal.WaitForText(" not shown)\n", s_timeout)) << terminal.GetText().size() << " bytes";
	LetGoAndWaitForTheEnd();
	ASSERT_TRUE(terminal.WaitForText("Closing log file\n", s_timeout));

	const auto file = ReadTextLines(logPath).value_or(std::vector<std::string>{});
	ASSERT_EQ(file, ExpectedFileLines(lineCount));
	// Every line on the terminal is the next one of the file's, or a notice for the lines skipped
	const std::regex notice(R"(\((\d+) log lines? not shown\))");
	std::size_t next = 0, noticeCount = 0;
	for (const std::string& line : SplitLines(terminal.GetText()))
	{
		std::smatch match;
		if (std::regex_match(line, match, notice))
		{
			++noticeCount;
			next += std::stoul(match[1]);
			continue;
		}
		ASSERT_LT(next, file.size()) << line;
		EXPECT_EQ(line, file[next]);
		++next;
	}
	EXPECT_EQ(next, file.size()) << "the lines shown and the lines counted as not shown add up to the file";
	EXPECT_GE(noticeCount, 1u);
}

TEST_F(LogEcho, AnEndWhileTheTerminalIsStillPausedIsNotHeldUpAndTheFileIsWhole)
{
	ASSERT_TRUE(terminal.Pause());
	Start(3000);
	ASSERT_TRUE(WaitForTheFileToHold("The burst is logged"));
	const auto duration = LetGoAndWaitForTheEnd();
	std::printf("the helper ended %lld ms after it was let go, its terminal paused\n", static_cast<long long>(duration.count()));
	EXPECT_EQ(ReadTextLines(logPath).value_or(std::vector<std::string>{}), ExpectedFileLines(3000));
	EXPECT_TRUE(terminal.Resume());
}

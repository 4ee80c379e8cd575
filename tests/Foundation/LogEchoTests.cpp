// The log's echo to a terminal, in a process of its own whose standard output is a pseudo-terminal:
// lines arrive there as they are written with their control bytes escaped, a paused terminal holds
// up neither the lines nor the end of the process, a background job is never stopped by it, and
// the file keeps every line whatever the terminal does
#include "tests/Support/ChildProcess.h"
#include "tests/Support/PseudoTerminal.h"
#include "tests/Support/TestFiles.h"
#include "tests/Support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <regex>
#include <signal.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;

	// Generous, for the sanitizer builds on a busy machine; no case waits this long when it passes
	constexpr std::uint32_t s_timeout = 30000;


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

		// Plainly, where the terminal is no controlling terminal of the helper, or through a
		// program that starts it (i_starter: that program and its arguments before the helper's)
		void Start(const int i_lineCount, std::vector<std::string> i_starter = {})
		{
			helper.SetStandardStreams(terminal.GetChildEnd(), input[0]);
			i_starter.insert(i_starter.end(), { QUELLON_LOG_ECHO_HELPER, std::to_string(i_lineCount) });
			const std::string program = i_starter.front();
			i_starter.erase(i_starter.begin());
			ASSERT_TRUE(helper.Start(program, directory.GetPath(), i_starter)) << helper.GetStartError();
			close(input[0]);
			input[0] = -1;
		}

		// Lets the helper log its last line and end; how long the end took
		std::chrono::milliseconds LetGoAndWaitForTheEnd(const int i_exitCode = 0)
		{
			const auto start = std::chrono::steady_clock::now();
			EXPECT_EQ(write(input[1], "x", 1), 1);
			EXPECT_TRUE(helper.WaitForExit(s_timeout));
			const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
			EXPECT_EQ(helper.GetExitCode(), i_exitCode) << helper.GetStandardError();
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

	// A title-setting sequence of the terminal, a delete and a start-of-heading in an input's name
	const std::string s_hostileLine = "Output: \x1b]0;owned\x07Light\x7f\x01";

	// 1 + the burst + 5: the opened line, the burst, then the name with control bytes and the four
	// lines around the wait and the end
	std::vector<std::string> ExpectedFileLines(const int i_lineCount)
	{
		std::vector<std::string> lines{ "Opened log file \"quellon.log\"" };
		for (int i = 1; i <= i_lineCount; ++i)
		{
			lines.push_back("Line " + std::to_string(i) + " of the burst, padded to about a hundred characters: ..........................");
		}
		lines.insert(lines.end(), { s_hostileLine, "The burst is logged", "Waiting for the test", "The test let it go", "Closing log file" });
		return lines;
	}

	// The file's lines as the terminal shows them: the control bytes of the one line that has any
	// written out, nothing else changed
	std::vector<std::string> OnTheTerminal(std::vector<std::string> i_lines)
	{
		for (std::string& line : i_lines)
		{
			if (line == s_hostileLine)
			{
				line = "Output: \\x1b]0;owned\\x07Light\\x7f\\x01";
			}
		}
		return i_lines;
	}

	std::string JoinLines(const std::vector<std::string>& i_lines)
	{
		std::string text;
		for (const std::string& line : i_lines)
		{
			text += line + "\n";
		}
		return text;
	}
}

TEST_F(LogEcho, EveryLineReachesAReadingTerminalBeforeTheFileHasIt)
{
	Start(50);
	// The line waits in the file's buffer (a message does not flush) but is on the terminal already
	ASSERT_TRUE(terminal.WaitForText("Waiting for the test\n", s_timeout)) << terminal.GetText();
	EXPECT_EQ(ReadWholeText(logPath).find("Waiting for the test"), std::string::npos);
	LetGoAndWaitForTheEnd();

	// Exactly the file's lines, LF only, nothing else; the file keeps the control bytes, the
	// terminal shows them escaped
	ASSERT_TRUE(terminal.WaitForText("Closing log file\n", s_timeout)) << terminal.GetText();
	const auto file = ReadTextLines(logPath).value_or(std::vector<std::string>{});
	EXPECT_EQ(file, ExpectedFileLines(50));
	EXPECT_EQ(terminal.GetText(), JoinLines(OnTheTerminal(file)));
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

	const auto fileLines = ReadTextLines(logPath).value_or(std::vector<std::string>{});
	ASSERT_EQ(fileLines, ExpectedFileLines(lineCount));
	const auto file = OnTheTerminal(fileLines);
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

TEST_F(LogEcho, WhenTheFileCantBeCreatedTheTerminalShowsWhyAndEveryLine)
{
	// Not even root can make a file where a directory of that name stands
	ASSERT_TRUE(std::filesystem::create_directory(logPath));
	Start(3);
	ASSERT_TRUE(terminal.WaitForText("Waiting for the test\n", s_timeout)) << terminal.GetText();
	LetGoAndWaitForTheEnd(3);
	ASSERT_TRUE(terminal.WaitForText("The test let it go\n", s_timeout)) << terminal.GetText();

	// The lines the file would have had, after the reason; no file line (opened, closing) at all
	auto expected = OnTheTerminal(ExpectedFileLines(3));
	expected.erase(expected.begin());
	expected.pop_back();
	expected.insert(expected.begin(), "The log file \"quellon.log\" couldn't be opened, so its lines are shown here only: Is a directory");
	EXPECT_EQ(SplitLines(terminal.GetText()), expected);
	EXPECT_TRUE(std::filesystem::is_directory(logPath));
}

TEST_F(LogEcho, ATerminalThatGoesAwayBeforeTheEndIsNamedInTheFileBeforeItsLastLine)
{
	Start(3);
	ASSERT_TRUE(terminal.WaitForText("Waiting for the test\n", s_timeout)) << terminal.GetText();
	// As a closed terminal window: the next line's write fails, and the clean-up follows at once
	terminal.HangUp();
	LetGoAndWaitForTheEnd();

	auto expected = ExpectedFileLines(3);
	const auto file = ReadTextLines(logPath).value_or(std::vector<std::string>{});
	ASSERT_EQ(file.size(), expected.size() + 1) << testing::PrintToString(file);
	const std::string failure = "The terminal stopped taking the log's lines, so they go to the file only: ";
	EXPECT_EQ(file[file.size() - 2].substr(0, failure.size()), failure) << file[file.size() - 2];
	EXPECT_EQ(file.back(), "Closing log file");
	expected.insert(expected.end() - 1, file[file.size() - 2]);
	EXPECT_EQ(file, expected);
}

// A job started with & while the terminal stops background writers (stty tostop): the echo writes
// nothing while the job is in the background, so the job is never stopped; brought to the
// foreground, it shows what it queued meanwhile
TEST_F(LogEcho, ABackgroundJobIsNeverStoppedByTheTerminalAndShowsItsLinesOnceInTheForeground)
{
	ASSERT_TRUE(terminal.StopBackgroundWriters());
	Start(20, { QUELLON_BACKGROUND_JOB });
	ASSERT_TRUE(WaitForTheFileToHold("The burst is logged")) << helper.GetStandardError();
	EXPECT_EQ(terminal.GetText(), "");

	// fg
	ASSERT_EQ(kill(helper.GetProcessId(), SIGUSR1), 0);
	ASSERT_TRUE(terminal.WaitForText("Waiting for the test\n", s_timeout)) << terminal.GetText() << helper.GetStandardError();
	LetGoAndWaitForTheEnd();
	ASSERT_TRUE(terminal.WaitForText("Closing log file\n", s_timeout)) << terminal.GetText();
	const auto file = ReadTextLines(logPath).value_or(std::vector<std::string>{});
	EXPECT_EQ(file, ExpectedFileLines(20));
	EXPECT_EQ(terminal.GetText(), JoinLines(OnTheTerminal(file)));
}

TEST_F(LogEcho, ABackgroundJobRunsToItsEndWithoutShowingAnything)
{
	ASSERT_TRUE(terminal.StopBackgroundWriters());
	Start(3000, { QUELLON_BACKGROUND_JOB });
	ASSERT_TRUE(WaitForTheFileToHold("The burst is logged")) << helper.GetStandardError();
	const auto duration = LetGoAndWaitForTheEnd();
	std::printf("the background job ended %lld ms after it was let go\n", static_cast<long long>(duration.count()));
	EXPECT_EQ(ReadTextLines(logPath).value_or(std::vector<std::string>{}), ExpectedFileLines(3000));
	EXPECT_EQ(terminal.GetText(), "");
}

namespace
{
	// Whether the helper writes to the terminal through a descriptor of its own that does not
	// wait (its own opening of the terminal) or through a copy of descriptor 1, whose writes wait
	// A program started as another user can't read a sanitizer's suppressions file inside a private
	// clone, and the sanitizer then ends it at once: the files are copied into i_folder, which that
	// user can read; the options that name the copies, as assignments for /usr/bin/env
	std::vector<std::string> SanitizerOptionsReadableIn(const std::filesystem::path& i_folder)
	{
		std::vector<std::string> assignments;
		for (const char* const name : { "TSAN_OPTIONS", "LSAN_OPTIONS" })
		{
			const char* const value = std::getenv(name);
			if (value == nullptr)
			{
				continue;
			}
			std::string options = value;
			const std::string key = "suppressions=";
			if (const auto start = options.find(key); start != std::string::npos)
			{
				const auto end = options.find(':', start);
				const auto pathStart = start + key.size();
				const std::filesystem::path copy = i_folder / (std::string(name) + ".supp");
				std::error_code error;
				std::filesystem::copy_file(options.substr(pathStart, end - pathStart), copy, std::filesystem::copy_options::overwrite_existing, error);
				EXPECT_FALSE(error) << error.message();
				options.replace(pathStart, (end == std::string::npos) ? std::string::npos : end - pathStart, copy.string());
			}
			assignments.push_back(std::string(name) + "=" + options);
		}
		return assignments;
	}

	std::optional<bool> HasNonBlockingTerminal(const int i_processId, const std::string& i_terminalName)
	{
		const std::filesystem::path descriptors = "/proc/" + std::to_string(i_processId) + "/fd";
		std::error_code error;
		for (const auto& entry : std::filesystem::directory_iterator(descriptors, error))
		{
			const std::string number = entry.path().filename().string();
			if ((std::stoi(number) < 3) || (std::filesystem::read_symlink(entry.path(), error) != i_terminalName))
			{
				continue;
			}
			std::ifstream information("/proc/" + std::to_string(i_processId) + "/fdinfo/" + number);
			for (std::string key; information >> key;)
			{
				if (key == "flags:")
				{
					std::string flags;
					information >> flags;
					return (std::stoul(flags, nullptr, 8) & O_NONBLOCK) != 0;
				}
			}
		}
		return std::nullopt;
	}
}

// Where the terminal can't be opened again, the echo writes to a copy of descriptor 1, whose writes
// wait while the terminal is paused: the end does not wait for them
TEST_F(LogEcho, AnEndWhileAWaitingWriteHoldsTheTerminalIsNotHeldUp)
{
	// The terminal belongs to root and is writable by nobody else: the helper can't open it again,
	// so a helper of another user (or, where the test is no root, one of a terminal without any
	// permission) keeps to the descriptor it was given
	const std::string name = terminal.GetChildEndName();
	std::vector<std::string> starter;
	if (geteuid() == 0)
	{
		std::filesystem::permissions(directory.GetPath(), std::filesystem::perms::all);
		starter = SanitizerOptionsReadableIn(directory.GetPath());
		starter.insert(starter.begin(), "/usr/bin/env");
		starter.insert(starter.end(), { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
	}
	else
	{
		std::filesystem::permissions(name, std::filesystem::perms::none);
	}
	ASSERT_TRUE(terminal.Pause());
	Start(3000, starter);
	ASSERT_TRUE(WaitForTheFileToHold("The burst is logged"));
	EXPECT_EQ(HasNonBlockingTerminal(helper.GetProcessId(), name), std::optional<bool>(false));
	const auto duration = LetGoAndWaitForTheEnd();
	std::printf("the helper ended %lld ms after it was let go, its write to the paused terminal waiting\n",
		static_cast<long long>(duration.count()));
	EXPECT_EQ(ReadTextLines(logPath).value_or(std::vector<std::string>{}), ExpectedFileLines(3000));
	EXPECT_TRUE(terminal.Resume());
}

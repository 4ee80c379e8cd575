// A program in the background of a terminal that stops background writers (stty tostop) is never
// stopped by a write of its own: without a display, the failed start's message goes to standard
// error, the terminal here, only as the log's echo would write it (not while the job is held)
#include "tests/Support/ChildProcess.h"
#include "tests/Support/PseudoTerminal.h"
#include "tests/Support/TestFiles.h"
#include "tests/Support/Waiting.h"

#include <gmock/gmock.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;

	constexpr std::uint32_t s_timeout = 30000;

	// The job's process state (R, S, T for stopped ...) as the kernel has it
	char GetState(const int i_process)
	{
		std::ifstream stat("/proc/" + std::to_string(i_process) + "/stat");
		std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
		const auto end = text.rfind(')');
		return ((end == std::string::npos) || ((end + 2) >= text.size())) ? '?' : text[end + 2];
	}

	TEST(BackgroundMessage, AFailedStartWithoutADisplayInTheBackgroundIsNeverStoppedByTheTerminal)
	{
		cPseudoTerminal terminal;
		ASSERT_TRUE(terminal.IsOpen()) << terminal.GetError();
		ASSERT_TRUE(terminal.StopBackgroundWriters());
		cTemporaryDirectory directory;
		ASSERT_FALSE(directory.GetPath().empty());
		cChildProcess job;
		job.SetStandardStreams(terminal.GetChildEnd());
		// Standard error on the terminal too, as a shell's job has it; no display to show a box on
		ASSERT_TRUE(job.Start(QUELLON_BACKGROUND_JOB, directory.GetPath(),
			{ "/usr/bin/env", "-u", "DISPLAY", "/bin/sh", "-c", "exec 2>&1; exec \"$0\"", GetProgramPath() }))
			<< job.GetStartError();
		const bool hasEnded = job.WaitForExit(s_timeout);
		if (!hasEnded)
		{
			std::string states;
			for (const auto& entry : std::filesystem::directory_iterator("/proc"))
			{
				std::ifstream command(entry.path() / "cmdline");
				std::string line;
				if (std::getline(command, line) && line.starts_with(GetProgramPath()))
				{
					states += entry.path().filename().string() + ": " + GetState(std::stoi(entry.path().filename().string())) + " ";
				}
			}
			job.Kill();
			FAIL() << "the job didn't end within " << s_timeout << " ms; the program's state: " << states << "; the terminal: " << terminal.GetText();
		}
		EXPECT_EQ(job.GetExitCode(), 1) << job.GetStandardError();
		const auto log = ReadTextLines(directory.GetFolder() / "quellon.log").value_or(std::vector<std::string>{});
		EXPECT_THAT(log, testing::Contains("Application initialization failed!"));
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
		EXPECT_THAT(terminal.GetText(), testing::Not(testing::HasSubstr("Initialization failed!")));
	}
}

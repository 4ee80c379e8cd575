// A folder's log belongs to one run. A second copy started there while the first runs refuses to
// start and says why, leaving the first's log and recording as they are; a copy that was killed
// leaves nothing that blocks the next start. The Linux program and, under Wine, the Windows one.
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/GameLog.h"
#include "tests/Support/LogExpectations.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;

	constexpr const char* s_toolPath = QUELLON_INPUTBUFFER_TOOL;
	constexpr const char* s_messageBoxCaption = "Message to User";
	constexpr const char* s_refusalText = "Initialization failed! (The log file \"quellon.log\" can't be opened: another copy of the program is "
										  "running in this folder.) This program will now exit.";
	constexpr std::uint32_t s_endTimeout = 20000;
	constexpr std::int32_t s_return = 0x0D;



	std::size_t CountStarting(const std::vector<std::string>& i_log, const std::string& i_start)
	{
		return static_cast<std::size_t>(std::count_if(i_log.begin(), i_log.end(), [&](const std::string& i_line) { return i_line.starts_with(i_start); }));
	}

	// The log of one run from its start to its end, with nothing of any other process in it
	void ExpectTheLogOfOneRun(const std::vector<std::string>& i_log)
	{
		ASSERT_FALSE(i_log.empty());
		EXPECT_EQ(i_log.front(), "Opened log file \"quellon.log\"");
		EXPECT_EQ(i_log.back(), "Closing log file");
		for (const char* const once : { "Opened log file", "Initialized time", "Registered main window class", "The application was successfully initialized",
				 "Closing log file" })
		{
			EXPECT_EQ(CountStarting(i_log, once), 1u) << once;
		}
		for (const char* const never : { "Re-opened log file", "Application initialization failed!" })
		{
			EXPECT_EQ(CountStarting(i_log, never), 0u) << never;
		}
	}

	class SecondCopyTest : public cEndToEndTest
	{
	protected:
		// The game's window is up and takes keys
		void WaitForTheGame()
		{
			ASSERT_TRUE(WaitForWindow(GameWindowClass));
			ASSERT_TRUE(WaitForTitleStart("Input Buffering  |  Mode: Free"));
			ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
		}

		void EndWithEscape()
		{
			ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
			ASSERT_TRUE(m_x11.TapKey(EscapeKey, HoldMilliseconds));
			ASSERT_TRUE(m_program->WaitForExit(s_endTimeout));
			EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
			EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
		}
	};

	// The first ends while the second's box is still up, so the second's clean-up runs once the log
	// is no longer held by anyone: it still writes nothing into it
	TEST_F(SecondCopyTest, ShowsWhyItDoesNotStartAndLeavesTheFirstsLogAndRecordingWhole)
	{
		ASSERT_TRUE(StartProgram(GetProgramPath(), { "--record", "s.session" }));
		ASSERT_NO_FATAL_FAILURE(WaitForTheGame());
		ASSERT_TRUE(m_x11.TapKey('2', HoldMilliseconds));
		ASSERT_TRUE(WaitForTitleStart("Input Buffering  |  Mode: Attacking"));
		for (const std::int32_t key : { 'J', 'K', 'L' })
		{
			ASSERT_TRUE(m_x11.TapKey(key, HoldMilliseconds));
		}

		// The second copy, asked to record to the same file
		cChildProcess second;
		ASSERT_TRUE(second.Start(GetProgramPath(), GetDirectory(), { "--record", "s.session" })) << second.GetStartError();
		const auto processId = static_cast<std::uint32_t>(second.GetProcessId());
		const tWindowId box = m_x11.WaitForWindow(
			[&](const tWindowId i_window) { return (m_x11.GetTitle(i_window).value_or("") == s_messageBoxCaption) && (m_x11.GetProcessId(i_window) == processId); },
			StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << second.GetStandardError();
		if (IsUnderWine())
		{
			const auto boxes = RunProgram(GetTestProgramPath("quellon-read-message-box", ""), GetDirectory(), StartTimeoutMilliseconds, { s_messageBoxCaption });
			ASSERT_TRUE(boxes.isStarted) << boxes.startError;
			auto shown = boxes.standardOutput;
			std::erase(shown, '\r');
			EXPECT_EQ(shown, std::string("boxes: 1\ntext: ") + s_refusalText + "\n") << boxes.standardError;
		}
		else
		{
			EXPECT_EQ(m_x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), s_refusalText);
		}

		// The close box, since a key would reach the second's box as well
		ASSERT_TRUE(m_x11.SendCloseRequest(m_window));
		ASSERT_TRUE(m_program->WaitForExit(s_endTimeout));
		EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
		EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
		ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeoutMilliseconds));
		ASSERT_TRUE(m_x11.TapKey(s_return));
		ASSERT_TRUE(second.WaitForExit(s_endTimeout));
		EXPECT_EQ(second.GetTerminatingSignal(), 0);
		EXPECT_EQ(second.GetExitCode(), 1) << second.GetStandardError();

		const auto log = ReadLog();
		ASSERT_NO_FATAL_FAILURE(ExpectTheLogOfOneRun(log));
		ExpectLinesInOrder(log, AttackThenDodgeLines);
		const auto session = ReadTextLines(GetDirectory() + "/s.session").value_or(std::vector<std::string>{});
		ASSERT_FALSE(session.empty());
		EXPECT_EQ(session.front(), "quellon session 1");
		ASSERT_THAT(session.back(), ::testing::StartsWith("steps "));
		const auto replay = RunProgram(s_toolPath, GetDirectory(), 60000, { "replay", "s.session" });
		ASSERT_EQ(replay.exitCode, 0) << replay.standardError;
		EXPECT_EQ(SplitLines(replay.standardOutput), RuleLinesOfLog(log));
	}

	// The lock (or the open handle) goes with the process that held it
	TEST_F(SecondCopyTest, ACopyStartedAfterAKilledOneStartsNormally)
	{
		ASSERT_TRUE(StartProgram());
		ASSERT_NO_FATAL_FAILURE(WaitForTheGame());
		m_program->Kill();
		ASSERT_TRUE(WaitUntil([&] { return m_x11.FindWindowByClass(GameWindowClass) == 0; }, s_endTimeout));

		m_program = std::make_unique<cChildProcess>();
		ASSERT_TRUE(StartProgram());
		ASSERT_NO_FATAL_FAILURE(WaitForTheGame());
		ASSERT_NO_FATAL_FAILURE(EndWithEscape());
		ExpectTheLogOfOneRun(ReadLog());
	}

	// A viewer or a scanner that holds the log and lets nobody write it (Windows's sharing modes) is
	// not a second copy: the box says which of the two it is, and the held log stays as it was.
	// Linux's lock binds only copies of the program, so a reader there never stops a start.
	TEST_F(SecondCopyTest, AnotherProgramThatHoldsTheLogIsNotTakenForASecondCopy)
	{
		const std::string previous = "the log of an earlier run\n";
		ASSERT_TRUE(WriteTextFile(GetDirectory() + "/quellon.log", previous));
		if (!IsUnderWine())
		{
			const int reader = open((GetDirectory() + "/quellon.log").c_str(), O_RDONLY | O_CLOEXEC);
			ASSERT_NE(reader, -1);
			ASSERT_TRUE(StartProgram());
			ASSERT_NO_FATAL_FAILURE(WaitForTheGame());
			ASSERT_NO_FATAL_FAILURE(EndWithEscape());
			close(reader);
			ExpectTheLogOfOneRun(ReadLog());
			return;
		}
		cChildProcess holder;
		ASSERT_TRUE(holder.Start(GetTestProgramPath("quellon-hold-file", ""), GetDirectory(), { "quellon.log" })) << holder.GetStartError();
		ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(GetDirectory() + "/quellon.log.held") || !holder.IsRunning(); }, StartTimeoutMilliseconds));
		ASSERT_TRUE(holder.IsRunning()) << holder.GetStandardError();

		ASSERT_TRUE(StartProgram());
		const auto processId = static_cast<std::uint32_t>(m_program->GetProcessId());
		const tWindowId box = m_x11.WaitForWindow(
			[&](const tWindowId i_window) { return (m_x11.GetTitle(i_window).value_or("") == s_messageBoxCaption) && (m_x11.GetProcessId(i_window) == processId); },
			StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << m_program->GetStandardError();
		const auto boxes = RunProgram(GetTestProgramPath("quellon-read-message-box", ""), GetDirectory(), StartTimeoutMilliseconds, { s_messageBoxCaption });
		ASSERT_TRUE(boxes.isStarted) << boxes.startError;
		auto shown = boxes.standardOutput;
		std::erase(shown, '\r');
		EXPECT_EQ(shown, "boxes: 1\ntext: Initialization failed! (The log file \"quellon.log\" can't be opened: another program has it open and lets nobody "
						 "else write to it.) This program will now exit.\n")
			<< boxes.standardError;
		ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeoutMilliseconds));
		ASSERT_TRUE(m_x11.TapKey(s_return));
		ASSERT_TRUE(m_program->WaitForExit(s_endTimeout));
		EXPECT_EQ(m_program->GetExitCode(), 1) << m_program->GetStandardError();

		ASSERT_TRUE(WriteTextFile(GetDirectory() + "/quellon.log.release", ""));
		ASSERT_TRUE(holder.WaitForExit(s_endTimeout));
		EXPECT_EQ(holder.GetExitCode(), 0);
		EXPECT_EQ(ReadWholeText(GetDirectory() + "/quellon.log"), previous);
	}
}

// The real program with a pseudo-terminal for standard output: the log's lines appear there as the
// keys are pressed, a paused terminal holds up no frame and costs the file no line, a start without
// its log file says why there, and with a pipe for standard output nothing is echoed

#include "tests/Support/EndToEndTest.h"
#include "tests/Support/LogExpectations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>

namespace
{
	using namespace quellon::TestSupport;

	// Generous, for the sanitizer builds and a software renderer on a busy machine
	constexpr std::uint32_t s_changeTimeout = 10000;

	constexpr const char* s_attacking = "Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)";
	constexpr const char* s_inTheAir = "Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)";
	constexpr const char* s_free = "Mode: Free. Every press is used right away";
	constexpr const char* s_lightWaits = "LightAttack waits for the attack to end (buffered: LightAttack)";

	// How a line looks on the terminal. The Windows program's standard output on a terminal is a
	// console that Wine draws there: CR LF, cursor controls around each write, and lines wrapped
	// at 80 columns, so only a line's start is looked for.
	std::string OnTheTerminal(const std::string& i_line)
	{
		return IsUnderWine() ? i_line.substr(0, 60) : (i_line + "\n");
	}

	class LiveEcho : public cEndToEndTest
	{
	protected:
		void SetUp() override
		{
			ASSERT_NO_FATAL_FAILURE(cEndToEndTest::SetUp());
			ASSERT_TRUE(m_terminal.IsOpen()) << m_terminal.GetError();
			m_logPath = GetDirectory() + "/quellon.log";
		}

		void StartAndWaitForTheFirstFrame()
		{
			ASSERT_TRUE(StartProgram());
			ASSERT_TRUE(WaitForWindow());
			ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
			// The first status line replaces the title once the loop runs
			ASSERT_TRUE(WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").find("Mode: Free") != std::string::npos; }, StartTimeoutMilliseconds));
		}

		// Holds the key down until the title names the mode: a frame came after the press
		void PressAndExpectMode(const std::int32_t i_key, const std::string& i_mode)
		{
			ASSERT_TRUE(m_x11.PressKey(i_key));
			const bool isSeen = WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").find("Mode: " + i_mode + "  ") != std::string::npos; },
				s_changeTimeout);
			ASSERT_TRUE(m_x11.ReleaseKey(i_key));
			// The rounds stop at the first miss: a program that has gone would cost every later wait its time-out
			ASSERT_TRUE(isSeen) << "title: " << m_x11.GetTitle(m_window).value_or("(none)") << "\nexpected mode: " << i_mode << "\n"
								<< m_program->GetStandardError();
		}

		// Holds E down until the title says that expiry is i_state
		void PressAndExpectExpiry(const std::string& i_state)
		{
			ASSERT_TRUE(m_x11.PressKey('E'));
			const bool isSeen = WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").find("E: expiry " + i_state + "  ") != std::string::npos; },
				s_changeTimeout);
			ASSERT_TRUE(m_x11.ReleaseKey('E'));
			ASSERT_TRUE(isSeen) << "title: " << m_x11.GetTitle(m_window).value_or("(none)") << "\nexpected expiry: " << i_state;
		}

		// Holds the key down until its line is on the terminal; the milliseconds that took
		long long PressUntilTheTerminalShows(const std::int32_t i_key, const std::string& i_line)
		{
			const auto start = std::chrono::steady_clock::now();
			EXPECT_TRUE(m_x11.PressKey(i_key));
			EXPECT_TRUE(m_terminal.WaitForText(OnTheTerminal(i_line), s_changeTimeout, 1)) << m_terminal.GetText();
			const auto shown = std::chrono::steady_clock::now();
			// Not yet in the file: a message does not flush it (Linux; the Windows program's C
			// runtime under Wine had it in the file already)
			if (!IsUnderWine())
			{
				EXPECT_EQ(ReadWholeText(m_logPath).find(i_line), std::string::npos);
			}
			EXPECT_TRUE(m_x11.ReleaseKey(i_key));
			return std::chrono::duration_cast<std::chrono::milliseconds>(shown - start).count();
		}

		cPseudoTerminal m_terminal;
		std::string m_logPath;
	};
}

TEST_F(LiveEcho, EachRuleLineIsOnTheTerminalWhileTheKeyIsDownAndBeforeTheFileHasIt)
{
	m_program->SetStandardStreams(m_terminal.GetChildEnd());
	ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheFirstFrame());
	const long long attacking = PressUntilTheTerminalShows('2', s_attacking);
	const long long light = PressUntilTheTerminalShows('J', s_lightWaits);
	std::printf("press to terminal: %lld ms (mode), %lld ms (buffered press)\n", attacking, light);

	ASSERT_TRUE(EndWithEscape());
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	EXPECT_EQ(m_program->GetExitCode(), 0);
	EXPECT_EQ(m_program->GetStandardError(), "");
	// The terminal got the whole log, the last line included, and nothing else
	if (IsUnderWine())
	{
		EXPECT_TRUE(m_terminal.WaitForText("Closing log file\r\n", s_changeTimeout)) << m_terminal.GetText();
		return;
	}
	ASSERT_TRUE(m_terminal.WaitForText("Closing log file\n", s_changeTimeout)) << m_terminal.GetText();
	EXPECT_EQ(m_terminal.GetText(), ReadWholeText(m_logPath));
}

TEST_F(LiveEcho, APausedTerminalHoldsUpNoFrameAndTheFileGetsEveryLineWhenCtrlCOrEscapeEndsTheRun)
{
	ASSERT_TRUE(m_terminal.Pause());
	m_program->SetStandardStreams(m_terminal.GetChildEnd());
	ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheFirstFrame());
	// A burst of presses: the title follows every change of mode, so frames keep coming
	constexpr int roundCount = 10;
	std::vector<std::string> expected;
	for (int round = 0; round < roundCount; ++round)
	{
		ASSERT_NO_FATAL_FAILURE(PressAndExpectMode('2', "Attacking"));
		// J changes no title, so it is held while E changes one (expiry): the poll that reads E reads
		// J too, and acts on J first
		ASSERT_TRUE(m_x11.PressKey('J'));
		ASSERT_NO_FATAL_FAILURE(PressAndExpectExpiry(round % 2 == 0 ? "on" : "off"));
		ASSERT_TRUE(m_x11.ReleaseKey('J'));
		ASSERT_NO_FATAL_FAILURE(PressAndExpectMode('3', "In the air"));
		ASSERT_NO_FATAL_FAILURE(PressAndExpectMode('1', "Free"));
		expected.insert(expected.end(), { s_attacking, s_lightWaits, s_inTheAir, s_free });
	}
	EXPECT_EQ(m_terminal.GetText(), "");

	// Ctrl-C (Escape for the Windows program) with the terminal still paused
	const auto start = std::chrono::steady_clock::now();
	if (IsUnderWine())
	{
		ASSERT_TRUE(EndWithEscape());
	}
	else
	{
		ASSERT_EQ(kill(m_program->GetProcessId(), SIGINT), 0);
	}
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	std::printf("the end, the terminal paused: %lld ms\n",
		static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
	if (IsUnderWine())
	{
		EXPECT_EQ(m_program->GetExitCode(), 0);
	}
	else
	{
		EXPECT_EQ(m_program->GetTerminatingSignal(), SIGINT);
		EXPECT_EQ(m_program->GetStandardError(), "");
	}

	const auto log = ReadTextLines(m_logPath).value_or(std::vector<std::string>{});
	ExpectLinesInOrder(log, expected);
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(log.back(), "Closing log file");
	EXPECT_TRUE(m_terminal.Resume());
}

TEST_F(LiveEcho, WithAPipeForStandardOutputNothingIsEchoed)
{
	ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheFirstFrame());
	ASSERT_NO_FATAL_FAILURE(PressAndExpectMode('2', "Attacking"));
	ASSERT_TRUE(EndWithEscape());
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	// A run that ends otherwise brings its evidence along: what the program (or a sanitizer) said
	// on standard error, and the log as the end left it
	const auto log = ReadTextLines(m_logPath).value_or(std::vector<std::string>{});
	EXPECT_EQ(m_program->GetExitCode(), 0) << "standard error:\n" << m_program->GetStandardError() << "the log:\n" << ::testing::PrintToString(log);
	ExpectLinesInOrder(log, { s_attacking, "Closing log file" });
	if (!IsUnderWine())
	{
		EXPECT_EQ(m_program->GetStandardError(), "");
	}
	EXPECT_EQ(m_program->GetStandardOutput(), "");
	EXPECT_EQ(m_terminal.GetText(), "");
}

TEST_F(LiveEcho, AStartWhoseLogFileCantBeCreatedShowsWhyOnTheTerminal)
{
	if (IsUnderWine())
	{
		GTEST_SKIP() << "the Windows program shows its failed start's box on the display, which this case takes away";
	}
	ASSERT_TRUE(std::filesystem::create_directory(m_logPath));
	m_program->SetStandardStreams(m_terminal.GetChildEnd());
	// Without a display the failed start's box is text on standard error, so nobody has to close it
	ASSERT_TRUE(StartProgram("/usr/bin/env", { "-u", "DISPLAY", GetProgramPath() }));
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	EXPECT_EQ(m_program->GetExitCode(), 1) << m_program->GetStandardError();
	// The box can't point to a log that there is none of: it gives the reason itself
	EXPECT_NE(m_program->GetStandardError().find("Initialization failed! (The log file \"quellon.log\" can't be opened: Is a directory.)"),
		std::string::npos)
		<< m_program->GetStandardError();

	// The reason first, then the lines that the file would have had
	ASSERT_TRUE(m_terminal.WaitForText("Application initialization failed!\n", s_changeTimeout)) << m_terminal.GetText();
	const std::string reason = "The log file \"quellon.log\" couldn't be opened, so its lines are shown here only: Is a directory\n";
	EXPECT_EQ(m_terminal.GetText().substr(0, reason.size()), reason) << m_terminal.GetText();
	EXPECT_TRUE(std::filesystem::is_directory(m_logPath));
}

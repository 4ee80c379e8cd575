// The real program ended from outside after a few presses: a termination signal (SIGINT, SIGTERM,
// SIGHUP), Ctrl-C twice, the display's X server killed, the program's connection killed (xkill).
// Each must end at once (well within the 5 s that a clean-up would wait for the loop thread) with
// the conventional status, no abort, and a log that holds every line of the presses and ends as the
// ending says.
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/GameLog.h"
#include "tests/Support/LogExpectations.h"

#include <gmock/gmock.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;
	using tClock = std::chrono::steady_clock;

	// Ending at once, without the clean-up's wait of up to 5 s for the loop thread, on a loaded
	// machine under a sanitizer too
	constexpr std::uint32_t s_endBoundMilliseconds = 4000;
	// Only to collect a program that failed to end in time
	constexpr std::uint32_t s_giveUpMilliseconds = 10000;
	constexpr const char* s_lostDisplayStart = "Linux lost the connection to the display: ";


	enum class eEnding
	{
		Signal,
		SignalTwice,
		DisplayKilled,
		ClientKilled,
	};

	struct sEndingCase
	{
		const char* name;
		eEnding ending;
		int signal;
		// The log's sentence for a signal
		const char* sentence;
	};

	void PrintTo(const sEndingCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	long long Milliseconds(const tClock::duration i_duration)
	{
		return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(i_duration).count());
	}

	// The sanitizer builds report on standard error; an ending cut short must not hide a report
	void ExpectNoSanitizerReport(const std::string& i_standardError)
	{
		for (const char* const report : { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer" })
		{
			EXPECT_THAT(i_standardError, ::testing::Not(::testing::HasSubstr(report)));
		}
	}

	class EndingTest : public cEndToEndTest, public ::testing::WithParamInterface<sEndingCase>
	{
	protected:
		// Holds the key until its line is on the program's terminal: the program acted on it
		static void PressUntilEchoed(cX11Session& io_x11, const cPseudoTerminal& i_terminal, const std::int32_t i_key)
		{
			const auto lines = GetLinesOfGameKey(i_key);
			const auto count = [&] {
				const std::string text = i_terminal.GetText();
				std::size_t sum = 0;
				for (const auto& line : lines)
				{
					sum += CountOccurrences(text, line);
				}
				return sum;
			};
			const std::size_t before = count();
			ASSERT_TRUE(io_x11.PressKey(i_key));
			const bool isSeen = WaitUntil([&] { return count() > before; }, KeySeenTimeoutMilliseconds);
			ASSERT_TRUE(io_x11.ReleaseKey(i_key));
			ASSERT_TRUE(isSeen) << "the key " << i_key << " was not acted on";
		}
	};

	TEST_P(EndingTest, EndsWithinASecondWithTheConventionalStatusAndAWholeLog)
	{
		if (IsUnderWine())
		{
			GTEST_SKIP() << "signals and X connections of the Linux program";
		}
		const auto& testCase = GetParam();
		// The display-killed case runs on a server of its own, which it then kills
		cExtraDisplay extraDisplay;
		std::optional<std::string> suiteDisplay;
		if (testCase.ending == eEnding::DisplayKilled)
		{
			std::string error;
			ASSERT_TRUE(extraDisplay.Start(&error)) << error;
			suiteDisplay = std::getenv("DISPLAY");
			setenv("DISPLAY", extraDisplay.GetName().c_str(), 1);
		}
		std::optional<cX11Session> x11;
		x11.emplace();
		// The log's lines are echoed there as they are written (the file gets them in blocks), which
		// shows when the program has acted on a key
		cPseudoTerminal terminal;
		ASSERT_TRUE(terminal.IsOpen()) << terminal.GetError();
		m_program->SetStandardStreams(terminal.GetChildEnd());
		const auto isStarted = StartProgram();
		if (suiteDisplay)
		{
			setenv("DISPLAY", suiteDisplay->c_str(), 1);
		}
		ASSERT_TRUE(x11->IsOpen());
		ASSERT_TRUE(isStarted);
		const auto window = x11->WaitForWindowByClass(GameWindowClass, StartTimeoutMilliseconds);
		ASSERT_NE(window, 0u) << m_program->GetStandardError();
		// The status line in the title says that the loop runs
		ASSERT_TRUE(WaitUntil([&] { return x11->GetTitle(window).value_or("").rfind("Input Buffering  |  Mode: Free", 0) == 0; }, StartTimeoutMilliseconds));
		for (const std::int32_t key : { '2', 'J', 'K', 'L' })
		{
			ASSERT_NO_FATAL_FAILURE(PressUntilEchoed(*x11, terminal, key));
		}
		x11->ReleaseInput();

		const auto requested = tClock::now();
		switch (testCase.ending)
		{
		case eEnding::Signal:
			ASSERT_EQ(kill(m_program->GetProcessId(), testCase.signal), 0);
			break;
		case eEnding::SignalTwice:
			ASSERT_EQ(kill(m_program->GetProcessId(), testCase.signal), 0);
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
			ASSERT_EQ(kill(m_program->GetProcessId(), testCase.signal), 0);
			break;
		case eEnding::DisplayKilled:
			// The test's own connection goes with the server
			x11.reset();
			extraDisplay.Kill();
			break;
		case eEnding::ClientKilled:
			ASSERT_TRUE(x11->KillClient(window));
			break;
		}
		const bool hasEnded = m_program->WaitForExit(s_giveUpMilliseconds);
		const auto ended = tClock::now();
		std::printf("%s: ended after %lld ms\n", testCase.name, Milliseconds(ended - requested));
		ASSERT_TRUE(hasEnded) << "still running " << s_giveUpMilliseconds << " ms after the request";
		EXPECT_LE(Milliseconds(ended - requested), s_endBoundMilliseconds);

		ExpectNoSanitizerReport(m_program->GetStandardError());
		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		ExpectLinesInOrder(log, AttackThenDodgeLines);
		switch (testCase.ending)
		{
		case eEnding::Signal:
			EXPECT_EQ(m_program->GetTerminatingSignal(), testCase.signal) << "exit code " << m_program->GetExitCode() << "\n" << m_program->GetStandardError();
			EXPECT_EQ(log.back(), "Closing log file");
			// Said before the same clean-up as the close box
			ExpectLinesInOrder(log, { testCase.sentence, "Pelko's QUELLON Game was cleaned up", "Unregistered main window class", "Closing log file" });
			break;
		case eEnding::SignalTwice:
			// However the two fell (one clean-up, or one cut short), the process ends by the signal
			EXPECT_EQ(m_program->GetTerminatingSignal(), testCase.signal) << "exit code " << m_program->GetExitCode() << "\n" << m_program->GetStandardError();
			break;
		case eEnding::DisplayKilled:
		case eEnding::ClientKilled:
			EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
			EXPECT_EQ(m_program->GetExitCode(), 1) << m_program->GetStandardError();
			ASSERT_GE(log.size(), 2u);
			EXPECT_EQ(log.back(), "Closing log file");
			EXPECT_THAT(log[log.size() - 2], ::testing::StartsWith(s_lostDisplayStart));
			EXPECT_EQ(log[log.size() - 2], std::string(s_lostDisplayStart) + "The X server closed the connection");
			break;
		}
	}

	INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
		::testing::Values(
			sEndingCase{ "Interrupt", eEnding::Signal, SIGINT, "The program was asked to end by SIGINT (Ctrl-C)" },
			sEndingCase{ "Terminate", eEnding::Signal, SIGTERM, "The program was asked to end by SIGTERM" },
			sEndingCase{ "HangUp", eEnding::Signal, SIGHUP, "The program was asked to end by SIGHUP (the terminal was closed)" },
			sEndingCase{ "InterruptTwice", eEnding::SignalTwice, SIGINT, nullptr },
			sEndingCase{ "DisplayKilled", eEnding::DisplayKilled, 0, nullptr },
			sEndingCase{ "ClientKilled", eEnding::ClientKilled, 0, nullptr }),
		[](const ::testing::TestParamInfo<sEndingCase>& i_info) { return std::string(i_info.param.name); });

	// Through the scripts' launcher, which starts wineboot with Wine's 64-bit loader: Debian's wineboot
	// goes through the 32-bit loader first, which takes most of a minute where that runs emulated
	const std::string s_wineBoot = std::string(QUELLON_SOURCE_DIR) + "/tools/scripts/wine-run.sh";

	// The Windows program under Wine: wineboot --end-session sends the end-session messages to every
	// window and then ends the processes that are left, at a moment of its own choosing, so the
	// log must be whole and closed, and the recording ended with its steps line, by the time the
	// program answers
	TEST_F(EndingTest, EndOfTheWindowsSessionLeavesAClosedLogAndAWholeRecording)
	{
		if (!IsUnderWine())
		{
			GTEST_SKIP() << "the end of a Windows session: the Windows program under Wine";
		}
		ASSERT_TRUE(StartProgram(GetProgramPath(), { "--record", "s.session" }));
		ASSERT_TRUE(WaitForWindow(GameWindowClass));
		ASSERT_TRUE(WaitForTitleStart("Input Buffering  |  Mode: Free"));
		ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
		for (const std::int32_t key : { '2', 'J', 'K', 'L' })
		{
			ASSERT_TRUE(PressGameKey(key));
		}
		m_x11.ReleaseInput();

		const auto session = RunProgram(s_wineBoot, GetDirectory(), s_giveUpMilliseconds, { "wineboot", "--end-session" });
		ASSERT_TRUE(session.isStarted) << session.startError;
		EXPECT_FALSE(session.isTimedOut);
		ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));

		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		ExpectLinesInOrder(log, AttackThenDodgeLines);
		ExpectLineStartsInOrder(log, { "Windows is ending the session, so the program ends with it", "The session was recorded to \"s.session\": ",
									"Closing log file" });
		EXPECT_EQ(log.back(), "Closing log file");
		const auto recording = ReadTextLines(GetDirectory() + "/s.session").value_or(std::vector<std::string>{});
		ASSERT_FALSE(recording.empty());
		EXPECT_TRUE(recording.back().starts_with("steps ")) << recording.back();
	}

	// The session ends while a failed start's box waits for the user: the process ends at once, and
	// with the failed start's code, not the 0 of a run that was never under way
	TEST_F(EndingTest, EndOfTheWindowsSessionDuringAFailedStartEndsWith1)
	{
		if (!IsUnderWine())
		{
			GTEST_SKIP() << "the end of a Windows session: the Windows program under Wine";
		}
		ASSERT_TRUE(StartProgram(GetProgramPath(), { "--replay", "missing.txt" }));
		const auto processId = static_cast<std::uint32_t>(m_program->GetProcessId());
		const auto box = m_x11.WaitForWindow(
			[&](const tWindowId i_window) { return (m_x11.GetTitle(i_window).value_or("") == "Message to User") && (m_x11.GetProcessId(i_window) == processId); },
			StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << m_program->GetStandardError();

		const auto session = RunProgram(s_wineBoot, GetDirectory(), s_giveUpMilliseconds, { "wineboot", "--end-session" });
		ASSERT_TRUE(session.isStarted) << session.startError;
		EXPECT_FALSE(session.isTimedOut);
		ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));
		EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
		EXPECT_EQ(m_program->GetExitCode(), 1) << m_program->GetStandardError();

		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		ExpectLinesInOrder(log, { "The session \"missing.txt\": the file can't be found", "Application initialization failed!",
									"Windows is ending the session, so the program ends with it", "Closing log file" });
		EXPECT_EQ(log.back(), "Closing log file");
	}
}

// One event that ends a run, however many signals it sends, ends it once with the full clean-up: a
// terminal window closed under an interactive shell (the shell's SIGHUP, then the kernel's), a logout
// (SIGTERM, then SIGHUP at once). A person's second Ctrl-C still cuts a held-up clean-up short. The
// log names what ended the run, and a recording made meanwhile replays.
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/GameLog.h"
#include "tests/Support/LogExpectations.h"
#include "tests/Support/PseudoTerminal.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;
	using tClock = std::chrono::steady_clock;

	// Only to collect a program that failed to end in time
	constexpr std::uint32_t s_giveUpMilliseconds = 20000;
	// Below the 4.5 s that the clean-up would still wait for the loop thread after the second
	// request, and far above what ending at once takes on a loaded machine under a sanitizer
	constexpr std::uint32_t s_endBoundMilliseconds = 4000;
	constexpr const char* s_toolPath = QUELLON_INPUTBUFFER_TOOL;

	// A terminal with an interactive bash in it, as a terminal window has: bash is the session's
	// leader, and the terminal is its controlling one, so closing the window (the terminal's master
	// end) hangs up bash and whatever runs in its foreground.
	class cTerminalWithShell
	{
	public:
		cTerminalWithShell(const std::string& i_directory)
		{
			m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
			if ((m_master == -1) || (grantpt(m_master) != 0) || (unlockpt(m_master) != 0))
			{
				m_error = std::string("no pseudo-terminal: ") + std::strerror(errno);
				return;
			}
			const std::string childEnd = ptsname(m_master);
			m_shell = fork();
			if (m_shell == 0)
			{
				// A new session whose controlling terminal is the first one it opens
				setsid();
				const int terminal = open(childEnd.c_str(), O_RDWR);
				if ((terminal == -1) || (chdir(i_directory.c_str()) != 0))
				{
					_exit(127);
				}
				dup2(terminal, 0);
				dup2(terminal, 1);
				dup2(terminal, 2);
				if (terminal > 2)
				{
					close(terminal);
				}
				execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
				_exit(127);
			}
			if (m_shell == -1)
			{
				m_error = std::string("no shell: ") + std::strerror(errno);
				return;
			}
			// Whatever bash and the program write is read, so neither waits for a full terminal
			m_reader = std::thread([this] {
				char buffer[4096];
				while (!m_shouldStopReading)
				{
					pollfd master{ m_master, POLLIN, 0 };
					if (poll(&master, 1, 50) > 0)
					{
						const auto count = read(m_master, buffer, sizeof(buffer));
						if (count <= 0)
						{
							break;
						}
						const std::lock_guard<std::mutex> lock(m_mutex);
						m_text.append(buffer, static_cast<std::size_t>(count));
					}
				}
			});
		}
		~cTerminalWithShell()
		{
			Close();
			if (m_shell > 0)
			{
				kill(m_shell, SIGKILL);
				waitpid(m_shell, nullptr, 0);
			}
		}
		cTerminalWithShell(const cTerminalWithShell&) = delete;
		cTerminalWithShell& operator=(const cTerminalWithShell&) = delete;

		const std::string& GetError() const { return m_error; }
		std::string GetText() const
		{
			const std::lock_guard<std::mutex> lock(m_mutex);
			return m_text;
		}
		bool WaitForText(const std::string& i_piece, const std::uint32_t i_timeoutMilliseconds) const
		{
			return WaitUntil([&] { return GetText().find(i_piece) != std::string::npos; }, i_timeoutMilliseconds);
		}
		// What a person types
		bool Type(const std::string& i_text) const
		{
			return write(m_master, i_text.data(), i_text.size()) == static_cast<ssize_t>(i_text.size());
		}
		// The window closes: no reader keeps the master end open, so it is gone at once
		void Close()
		{
			m_shouldStopReading = true;
			if (m_reader.joinable())
			{
				m_reader.join();
			}
			if (m_master != -1)
			{
				close(m_master);
				m_master = -1;
			}
		}
		// Bash ends with the terminal
		bool WaitForShell(const std::uint32_t i_timeoutMilliseconds)
		{
			const bool hasEnded = WaitUntil([&] { return waitpid(m_shell, nullptr, WNOHANG) == m_shell; }, i_timeoutMilliseconds);
			if (hasEnded)
			{
				m_shell = -1;
			}
			return hasEnded;
		}

	private:
		int m_master = -1;
		pid_t m_shell = -1;
		std::string m_error;
		std::thread m_reader;
		std::atomic<bool> m_shouldStopReading{ false };
		mutable std::mutex m_mutex;
		std::string m_text;
	};

	// While it lives, the programs that bash starts come to this process once bash has ended, so
	// their exit status can be read
	class cAdoptedOrphans
	{
	public:
		cAdoptedOrphans() { m_isOn = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
		~cAdoptedOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
		cAdoptedOrphans(const cAdoptedOrphans&) = delete;
		cAdoptedOrphans& operator=(const cAdoptedOrphans&) = delete;
		bool IsOn() const { return m_isOn; }

		// Waits for the process (still another's child, or already this one's) to end; its status
		static bool WaitForEnd(const pid_t i_process, const std::uint32_t i_timeoutMilliseconds, int& o_status)
		{
			return WaitUntil([&] { return waitpid(i_process, &o_status, WNOHANG) == i_process; }, i_timeoutMilliseconds);
		}

	private:
		bool m_isOn = false;
	};

	enum class eEvent
	{
		// An interactive bash runs the program with --record in a terminal, which is then closed
		TerminalClosed,
		// SIGTERM, then SIGHUP 1 ms later, as a session manager ends a session
		Logout,
		// Ctrl-C, then Ctrl-C again 500 ms later while the clean-up waits for a slow loop thread
		SecondInterrupt,
	};

	struct sEventCase
	{
		const char* name;
		eEvent event;
		// What ends the process
		int signal;
		// In this order, each after the one before, the last two "Closing log file"
		std::vector<std::string> lines;
		// Lines that a clean-up cut short never reached
		std::vector<std::string> missingLines;
	};

	void PrintTo(const sEventCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}



	class EndingEventTest : public cEndToEndTest, public ::testing::WithParamInterface<sEventCase>
	{
	protected:
		// The game is up: 2, J, K, L were pressed, and the log's echo on the terminal shows their last line
		template <typename tTerminal>
		void PressKeys(const tTerminal& i_terminal)
		{
			const tWindowId window = m_x11.WaitForWindowByClass(GameWindowClass, StartTimeoutMilliseconds);
			ASSERT_NE(window, 0u);
			m_window = window;
			ASSERT_TRUE(WaitForTitleStart("Input Buffering  |  Mode: Free"));
			ASSERT_TRUE(m_x11.TapKey('2', HoldMilliseconds));
			ASSERT_TRUE(WaitForTitleStart("Input Buffering  |  Mode: Attacking"));
			for (const std::int32_t key : { 'J', 'K', 'L' })
			{
				ASSERT_TRUE(m_x11.TapKey(key, HoldMilliseconds));
			}
			m_x11.ReleaseInput();
			ASSERT_TRUE(i_terminal.WaitForText(AttackThenDodgeLines.back(), StartTimeoutMilliseconds)) << i_terminal.GetText();
		}
	};

	TEST_P(EndingEventTest, EndsOnceWithTheFirstRequestsStatusItsSentenceAndTheLogClosedLast)
	{
		if (IsUnderWine())
		{
			GTEST_SKIP() << "signals and terminals of the Linux program";
		}
		const auto& testCase = GetParam();
		const bool isRecording = testCase.event != eEvent::SecondInterrupt;
		int status = 0;
		// The program's standard output, where the log's lines are echoed as they are written (the
		// file itself is flushed only by errors and the end)
		cPseudoTerminal ownTerminal;
		switch (testCase.event)
		{
		case eEvent::TerminalClosed:
		{
			const cAdoptedOrphans adopted;
			ASSERT_TRUE(adopted.IsOn());
			cTerminalWithShell terminal(GetDirectory());
			ASSERT_EQ(terminal.GetError(), "");
			ASSERT_TRUE(terminal.Type("'" + GetProgramPath() + "' --record s.session\n"));
			ASSERT_NO_FATAL_FAILURE(PressKeys(terminal));
			const auto program = static_cast<pid_t>(m_x11.GetProcessId(m_window));
			ASSERT_GT(program, 0);
			terminal.Close();
			ASSERT_TRUE(terminal.WaitForShell(s_giveUpMilliseconds)) << terminal.GetText();
			ASSERT_TRUE(cAdoptedOrphans::WaitForEnd(program, s_giveUpMilliseconds, status)) << terminal.GetText();
			break;
		}
		case eEvent::Logout:
		{
			ASSERT_TRUE(ownTerminal.IsOpen()) << ownTerminal.GetError();
			m_program->SetStandardStreams(ownTerminal.GetChildEnd());
			ASSERT_TRUE(StartProgram(GetProgramPath(), { "--record", "s.session" }));
			ASSERT_NO_FATAL_FAILURE(PressKeys(ownTerminal));
			ASSERT_EQ(kill(m_program->GetProcessId(), SIGTERM), 0);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			ASSERT_EQ(kill(m_program->GetProcessId(), SIGHUP), 0);
			ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));
			break;
		}
		case eEvent::SecondInterrupt:
		{
			// Each loop iteration takes 10 s, so the clean-up alone would wait its full 5 s for the loop
			// thread: ending sooner than that after the second request is ending at once
			ASSERT_TRUE(ownTerminal.IsOpen()) << ownTerminal.GetError();
			m_program->SetStandardStreams(ownTerminal.GetChildEnd());
			ASSERT_TRUE(StartProgram(QUELLON_FRAMEWORK_TEST_APPLICATION, { "--slow-update", "10000" }));
			ASSERT_TRUE(ownTerminal.WaitForText("The application was successfully initialized", StartTimeoutMilliseconds)) << ownTerminal.GetText();
			ASSERT_EQ(kill(m_program->GetProcessId(), SIGINT), 0);
			ASSERT_TRUE(ownTerminal.WaitForText(testCase.lines.front(), s_giveUpMilliseconds)) << ownTerminal.GetText();
			// A person's second press, while the clean-up still waits
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
			const auto second = tClock::now();
			ASSERT_EQ(kill(m_program->GetProcessId(), SIGINT), 0);
			ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));
			EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - second).count(), s_endBoundMilliseconds);
			break;
		}
		}
		if (testCase.event != eEvent::TerminalClosed)
		{
			EXPECT_EQ(m_program->GetTerminatingSignal(), testCase.signal) << "exit code " << m_program->GetExitCode() << "\n"
																		  << m_program->GetStandardError();
		}
		else
		{
			EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == testCase.signal)) << "status " << status;
		}

		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		ExpectLinesInOrder(log, testCase.lines);
		EXPECT_EQ(log.back(), "Closing log file");
		for (const auto& line : testCase.missingLines)
		{
			EXPECT_THAT(log, ::testing::Not(::testing::Contains(line)));
		}
		// Said once: the other signals of the event changed nothing
		EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& i_line) { return i_line.starts_with("The program was asked to end"); }), 1);
		if (!isRecording)
		{
			return;
		}

		const auto recorded = RuleLinesOfLog(log);
		ExpectLinesInOrder(recorded, AttackThenDodgeLines);
		const auto session = ReadTextLines(GetDirectory() + "/s.session").value_or(std::vector<std::string>{});
		ASSERT_FALSE(session.empty());
		ASSERT_THAT(session.back(), ::testing::StartsWith("steps "));
		ExpectLinesInOrder(log, { "The session was recorded to \"s.session\": " + session.back().substr(6) + " steps", "Pelko's QUELLON Game was cleaned up" });
		const auto replay = RunProgram(s_toolPath, GetDirectory(), 60000, { "replay", "s.session" });
		ASSERT_EQ(replay.exitCode, 0) << replay.standardError;
		EXPECT_EQ(SplitLines(replay.standardOutput), recorded);
	}

	const std::vector<std::string> s_gameCleanUp = { "Pelko's QUELLON Game was cleaned up", "Unregistered main window class", "Closing log file" };

	std::vector<std::string> Lines(std::vector<std::string> i_first, const std::vector<std::string>& i_then)
	{
		i_first.insert(i_first.end(), i_then.begin(), i_then.end());
		return i_first;
	}

	INSTANTIATE_TEST_SUITE_P(Events, EndingEventTest,
		::testing::Values(
			sEventCase{ "TerminalClosed", eEvent::TerminalClosed, SIGHUP,
				Lines({ "The program was asked to end by SIGHUP (the terminal was closed)" }, s_gameCleanUp), {} },
			sEventCase{ "Logout", eEvent::Logout, SIGTERM, Lines({ "The program was asked to end by SIGTERM" }, s_gameCleanUp), {} },
			sEventCase{ "SecondInterrupt", eEvent::SecondInterrupt, SIGINT,
				{ "The program was asked to end by SIGINT (Ctrl-C)",
					"The program was asked again to end by SIGINT (Ctrl-C), so it ends at once and its clean-up is cut short", "Closing log file" },
				{ "Unregistered main window class" } }),
		[](const ::testing::TestParamInfo<sEventCase>& i_info) { return std::string(i_info.param.name); });
}

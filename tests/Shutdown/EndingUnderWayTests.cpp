// An ending already under way takes the signals that come during it as part of itself: three
// requests held together by a stopped process are one, and a SIGTERM during the clean-up of an Exit
// or a close box changes nothing. A log that takes no writes never keeps a Ctrl-C from ending the
// run at once, and a log that is not a regular file is refused at the start.
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/GameLog.h"
#include "tests/Support/LogExpectations.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;
	using tClock = std::chrono::steady_clock;

	// Only to collect a program that failed to end in time
	constexpr std::uint32_t s_giveUpMilliseconds = 20000;
	// Ending at once, on a loaded machine under a sanitizer too
	constexpr std::uint32_t s_endBoundMilliseconds = 4000;
	constexpr const char* s_toolPath = QUELLON_INPUTBUFFER_TOOL;
	constexpr const char* s_messageBoxCaption = "Message to User";
	constexpr std::int32_t s_return = 0x0D;

	// The signals waiting for the whole process (not yet taken by any thread), from the kernel's view
	std::uint64_t GetSharedPendingSignals(const int i_process)
	{
		std::ifstream status("/proc/" + std::to_string(i_process) + "/status");
		std::string line;
		while (std::getline(status, line))
		{
			if (line.starts_with("ShdPnd:"))
			{
				return std::stoull(line.substr(7), nullptr, 16);
			}
		}
		return 0;
	}

	bool IsPending(const int i_process, const int i_signal)
	{
		return (GetSharedPendingSignals(i_process) & (std::uint64_t{ 1 } << (i_signal - 1))) != 0;
	}

	// Every thread of the process has stopped: none is inside a call that could take a signal now
	bool HasStopped(const int i_process)
	{
		std::error_code error;
		std::size_t count = 0;
		for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(i_process) + "/task", error))
		{
			std::ifstream stat(task.path() / "stat");
			std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
			const auto end = text.rfind(')');
			if ((end == std::string::npos) || ((end + 2) >= text.size()) || ((text[end + 2] != 'T') && (text[end + 2] != 't')))
			{
				return false;
			}
			++count;
		}
		return !error && (count > 0);
	}

	std::size_t CountStarting(const std::vector<std::string>& i_log, const std::string& i_start)
	{
		return static_cast<std::size_t>(std::count_if(i_log.begin(), i_log.end(), [&](const std::string& i_line) { return i_line.starts_with(i_start); }));
	}

	class EndingUnderWayTest : public cEndToEndTest
	{
	protected:
		EndingUnderWayTest() : cEndToEndTest(sOptions{ .hasTerminal = true }) {}

		void SetUp() override
		{
			if (IsUnderWine())
			{
				GTEST_SKIP() << "signals, FIFOs and the process table of the Linux program";
			}
			cEndToEndTest::SetUp();
		}
	};

	// SIGHUP, SIGINT and SIGTERM sent while the process is stopped reach it together when it goes on
	TEST_F(EndingUnderWayTest, RequestsPendingTogetherAreOneEndingNamedByItsSigterm)
	{
		ASSERT_TRUE(StartProgram(GetProgramPath(), { "--record", "s.session" }));
		ASSERT_TRUE(WaitForWindow(GameWindowClass));
		ASSERT_TRUE(WaitForTitleStart("Input Buffering  |  Mode: Free"));
		const int program = m_program->GetProcessId();
		ASSERT_EQ(kill(program, SIGSTOP), 0);
		ASSERT_TRUE(WaitUntil([&] { return HasStopped(program); }, s_giveUpMilliseconds));
		for (const int signal : { SIGHUP, SIGINT, SIGTERM })
		{
			ASSERT_EQ(kill(program, signal), 0);
		}
		ASSERT_TRUE(WaitUntil([&] { return IsPending(program, SIGHUP) && IsPending(program, SIGINT) && IsPending(program, SIGTERM); }, s_giveUpMilliseconds));
		ASSERT_EQ(kill(program, SIGCONT), 0);
		ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));
		EXPECT_EQ(m_program->GetTerminatingSignal(), SIGTERM) << "exit code " << m_program->GetExitCode() << "\n" << m_program->GetStandardError();

		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(CountStarting(log, "The program was asked to end by SIGTERM"), 1u) << ::testing::PrintToString(log);
		EXPECT_EQ(CountStarting(log, "The program was asked"), 1u) << ::testing::PrintToString(log);
		ExpectLinesInOrder(log, { "The program was asked to end by SIGTERM", "Pelko's QUELLON Game was cleaned up", "Unregistered main window class" });
		EXPECT_EQ(log.back(), "Closing log file");
		const auto session = ReadTextLines(GetDirectory() + "/s.session").value_or(std::vector<std::string>{});
		ASSERT_FALSE(session.empty());
		EXPECT_THAT(session.back(), ::testing::StartsWith("steps "));
		const auto replay = RunProgram(s_toolPath, GetDirectory(), 60000, { "replay", "s.session" });
		EXPECT_EQ(replay.exitCode, 0) << replay.standardError;
	}

	enum class eOwnEnding
	{
		// The loop thread's Exit(0), as the game's Escape calls it
		Exit,
		CloseBox,
	};

	struct sOwnEndingCase
	{
		const char* name;
		eOwnEnding ending;
		int signal;
	};

	void PrintTo(const sOwnEndingCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class OwnEndingTest : public EndingUnderWayTest, public ::testing::WithParamInterface<sOwnEndingCase>
	{
	};

	// Each loop iteration takes 10 s, so the clean-up waits its full 5 s for the loop thread: the
	// window is gone from the start of that wait, and the signal comes during it. A SIGTERM or SIGHUP
	// is part of the ending; a Ctrl-C cuts it short.
	TEST_P(OwnEndingTest, ASignalDuringTheCleanUpIsPartOfTheEnding)
	{
		const auto& testCase = GetParam();
		ASSERT_TRUE(StartProgram(QUELLON_FRAMEWORK_TEST_APPLICATION, { "--slow-update", "10000", "--exit-code", "0" }));
		ASSERT_TRUE(WaitForWindow(ApplicationWindowClass));
		ASSERT_TRUE(WaitUntil([&] { return CountInLogSoFar("The application was successfully initialized") > 0; }, StartTimeoutMilliseconds));
		const auto isWindowGone = [&] { return m_x11.FindWindowByClass(ApplicationWindowClass) == 0; };
		if (testCase.ending == eOwnEnding::Exit)
		{
			ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
			ASSERT_TRUE(HoldKeyUntil('X', isWindowGone, s_giveUpMilliseconds));
		}
		else
		{
			ASSERT_TRUE(m_x11.SendCloseRequest(m_window));
			ASSERT_TRUE(WaitUntil(isWindowGone, s_giveUpMilliseconds));
		}
		const auto sent = tClock::now();
		ASSERT_EQ(kill(m_program->GetProcessId(), testCase.signal), 0);
		ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));
		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
		if (testCase.signal != SIGINT)
		{
			EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
			EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
			EXPECT_EQ(CountStarting(log, "The program was asked"), 0u) << ::testing::PrintToString(log);
			ExpectLinesInOrder(log, { "Unregistered main window class", "Closing log file" });
			return;
		}
		// A person's Ctrl-C cuts that clean-up short, as it would cut a request's
		EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - sent).count(), s_endBoundMilliseconds);
		EXPECT_EQ(m_program->GetTerminatingSignal(), SIGINT) << "exit code " << m_program->GetExitCode();
		EXPECT_EQ(CountStarting(log, "The program was asked"), 1u) << ::testing::PrintToString(log);
		ExpectLinesInOrder(log,
			{ "The program was asked to end by SIGINT (Ctrl-C) while it was ending, so it ends at once and its clean-up is cut short", "Closing log file" });
		EXPECT_THAT(log, ::testing::Not(::testing::Contains("Unregistered main window class")));
	}

	INSTANTIATE_TEST_SUITE_P(Endings, OwnEndingTest,
		::testing::Values(sOwnEndingCase{ "ExitThenSigterm", eOwnEnding::Exit, SIGTERM }, sOwnEndingCase{ "CloseBoxThenSigterm", eOwnEnding::CloseBox, SIGTERM },
			sOwnEndingCase{ "CloseBoxThenSighup", eOwnEnding::CloseBox, SIGHUP }, sOwnEndingCase{ "ExitThenCtrlC", eOwnEnding::Exit, SIGINT }),
		[](const ::testing::TestParamInfo<sOwnEndingCase>& i_info) { return std::string(i_info.param.name); });

	// A FIFO that the test holds open for reading and never reads
	class cUnreadFifo
	{
	public:
		// Without a reader: only made
		explicit cUnreadFifo(const std::string& i_path, const bool i_hasReader = true)
		{
			m_isMade = mkfifo(i_path.c_str(), 0600) == 0;
			if (m_isMade && i_hasReader)
			{
				m_reader = open(i_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
			}
		}
		~cUnreadFifo()
		{
			if (m_reader != -1)
			{
				close(m_reader);
			}
		}
		cUnreadFifo(const cUnreadFifo&) = delete;
		cUnreadFifo& operator=(const cUnreadFifo&) = delete;

		bool IsMade() const { return m_isMade; }
		bool IsOpen() const { return m_reader != -1; }
		int GetWaitingByteCount() const
		{
			int count = -1;
			return (ioctl(m_reader, FIONREAD, &count) == 0) ? count : -1;
		}
		// A write of a line waits until the whole line fits (it is shorter than PIPE_BUF), so a full
		// FIFO has less than a page left
		bool IsFull() const
		{
			const int capacity = fcntl(m_reader, F_GETPIPE_SZ);
			return (capacity > 0) && (GetWaitingByteCount() > (capacity - 4096));
		}

	private:
		bool m_isMade = false;
		int m_reader = -1;
	};

	class StuckLogTest : public EndingUnderWayTest, public ::testing::WithParamInterface<int>
	{
	};

	// The log's file swapped for a FIFO that fills: the thread that logs stays inside a write with
	// the log's lock, and the main thread waits for that lock as soon as it logs again. The first
	// request (a SIGTERM, or a first Ctrl-C) starts an ending that can't go on; a Ctrl-C still ends it.
	TEST_P(StuckLogTest, ALogThatTakesNoWritesNeverKeepsCtrlCFromEndingTheRunAtOnce)
	{
		const int firstRequest = GetParam();
		const cUnreadFifo fifo(GetDirectory() + "/stuck.fifo");
		ASSERT_TRUE(fifo.IsOpen()) << std::strerror(errno);
		ASSERT_TRUE(StartProgram(QUELLON_FRAMEWORK_TEST_APPLICATION, { "--stuck-log", "stuck.fifo" }));
		ASSERT_TRUE(WaitUntil([&] { return fifo.IsFull(); }, s_giveUpMilliseconds)) << m_program->GetStandardError();
		const int program = m_program->GetProcessId();
		ASSERT_EQ(kill(program, firstRequest), 0);
		// Taken by the program: no longer waiting for any of its threads
		ASSERT_TRUE(WaitUntil([&] { return !IsPending(program, firstRequest); }, s_giveUpMilliseconds));
		const auto second = tClock::now();
		ASSERT_EQ(kill(program, SIGINT), 0);
		const bool hasEnded = m_program->WaitForExit(s_giveUpMilliseconds);
		ASSERT_TRUE(hasEnded) << "the program didn't end within " << s_giveUpMilliseconds << " ms of the Ctrl-C (SIGINT still pending: "
							  << IsPending(program, SIGINT) << ")";
		EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - second).count(), s_endBoundMilliseconds);
		EXPECT_EQ(m_program->GetTerminatingSignal(), SIGINT) << "exit code " << m_program->GetExitCode();
	}

	INSTANTIATE_TEST_SUITE_P(FirstRequests, StuckLogTest, ::testing::Values(SIGTERM, SIGINT),
		[](const ::testing::TestParamInfo<int>& i_info) { return std::string(i_info.param == SIGTERM ? "SigtermThenCtrlC" : "CtrlCTwice"); });

	class FifoLogTest : public EndingUnderWayTest, public ::testing::WithParamInterface<bool>
	{
	};

	// Opening a FIFO for writing waits for a reader, and its writes wait for the reader to read: the
	// log is never one, whether a reader holds it or not
	TEST_P(FifoLogTest, ALogThatIsAFifoIsRefusedAtTheStartWithTheReason)
	{
		const bool hasReader = GetParam();
		const cUnreadFifo fifo(GetDirectory() + "/quellon.log", hasReader);
		ASSERT_TRUE(fifo.IsMade()) << std::strerror(errno);
		ASSERT_EQ(fifo.IsOpen(), hasReader) << std::strerror(errno);
		ASSERT_TRUE(StartProgram());
		const auto processId = static_cast<std::uint32_t>(m_program->GetProcessId());
		const tWindowId box = m_x11.WaitForWindow(
			[&](const tWindowId i_window) { return (m_x11.GetTitle(i_window).value_or("") == s_messageBoxCaption) && (m_x11.GetProcessId(i_window) == processId); },
			StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << "no box; the game's window is " << (m_x11.FindWindowByClass(GameWindowClass) != 0 ? "up" : "not up") << "; "
						   << fifo.GetWaitingByteCount() << " bytes in the FIFO";
		EXPECT_EQ(m_x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"),
			"Initialization failed! (The log file \"quellon.log\" can't be opened: it is not a regular file.) This program will now exit.");
		EXPECT_GE(CountInLogSoFar("The log file \"quellon.log\" couldn't be opened, so its lines are shown here only: it is not a regular file"), 1u);
		ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeoutMilliseconds));
		ASSERT_TRUE(m_x11.TapKey(s_return));
		ASSERT_TRUE(m_program->WaitForExit(s_giveUpMilliseconds));
		EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
		EXPECT_EQ(m_program->GetExitCode(), 1) << m_program->GetStandardError();
		if (hasReader)
		{
			EXPECT_EQ(fifo.GetWaitingByteCount(), 0);
		}
	}

	INSTANTIATE_TEST_SUITE_P(Readers, FifoLogTest, ::testing::Values(true, false),
		[](const ::testing::TestParamInfo<bool>& i_info) { return std::string(i_info.param ? "WithAReaderThatNeverReads" : "WithoutAReader"); });
}

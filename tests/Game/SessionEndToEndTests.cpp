// A session played through real key presses and recorded by the real program, then played back by
// the program twice, at clearly different frame rates, and by the input buffer tool: the rules write
// the same lines, in the same order, every time

#include "tests/Support/EndToEndTest.h"
#include "tests/Support/GameLog.h"
#include "tests/Support/LogExpectations.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;

	// Generous, for the sanitizer builds and a software renderer on a busy machine
	constexpr std::uint32_t s_changeTimeout = 10000;
	constexpr std::int32_t s_return = 0x0D, s_space = 0x20, s_f5 = 0x74;
	constexpr const char* s_toolPath = QUELLON_INPUTBUFFER_TOOL;

	// The table that F5 loads in the middle of the recording: a shorter window for the light attack
	// and one slot more than the shipped table
	constexpr const char* s_reloadedTable = "capacity 6\n"
											"duplicates no\n"
											"input LightAttack window 0.25 priority 1\n"
											"input HeavyAttack window 1.0 priority 2\n"
											"input Dodge window 0.5 priority 3\n"
											"input Jump window 1.5 priority 0\n";


	// The number after i_label in the line that starts with i_start; 0 when there is none
	unsigned NumberAfter(const std::vector<std::string>& i_log, const std::string& i_start, const std::string& i_label)
	{
		for (const auto& line : i_log)
		{
			const auto at = line.find(i_label);
			if (line.starts_with(i_start) && (at != std::string::npos))
			{
				return static_cast<unsigned>(std::strtoul(line.c_str() + at + i_label.size(), nullptr, 10));
			}
		}
		return 0;
	}

	// Threads that spin until the object goes, so another program on this machine gets less of it
	class cBusyCores
	{
	public:
		explicit cBusyCores(const unsigned i_threadCount)
		{
			for (unsigned i = 0; i < i_threadCount; ++i)
			{
				m_threads.emplace_back([this] {
					volatile unsigned counter = 0;
					while (!m_shouldStop.load(std::memory_order_relaxed))
					{
						counter = counter + 1;
					}
				});
			}
		}
		~cBusyCores()
		{
			m_shouldStop = true;
			for (auto& thread : m_threads)
			{
				thread.join();
			}
		}
		cBusyCores(const cBusyCores&) = delete;
		cBusyCores& operator=(const cBusyCores&) = delete;

	private:
		std::atomic<bool> m_shouldStop = false;
		std::vector<std::thread> m_threads;
	};

	struct sReplay
	{
		std::vector<std::string> log;
		double seconds = 0.0;
		unsigned frameCount = 0;
	};

	// The working folder's data/ is the test's own
	class SessionEndToEnd : public cEndToEndTest
	{
	protected:
		SessionEndToEnd() : cEndToEndTest({ .isDataLinked = false, .hasTerminal = true }) {}

		// A working folder whose data/ has the shipped assets, and a folder of its own for the input
		// table, so that F5 reloads a table that the test wrote
		static bool MakeWorkingFolder(const std::string& i_path)
		{
			const fs::path source = fs::path(GetSourceDirectory()) / "data";
			const fs::path data = fs::path(i_path) / "data";
			std::error_code error;
			fs::create_directories(data / "InputBuffers", error);
			for (const char* const folder : { "Meshes", "Shaders", "Icons" })
			{
				fs::create_directory_symlink(source / folder, data / folder, error);
				if (error)
				{
					return false;
				}
			}
			fs::copy_file(source / "InputBuffers/combat.inputbuffer", data / "InputBuffers/combat.inputbuffer", error);
			return !error;
		}

		// Plays the session in a fresh folder with the window's client size, unpaced so that the frame
		// rates of two replays compare; ends when the program does
		static sReplay Replay(const std::string& i_session, const unsigned i_width, const unsigned i_height)
		{
			sReplay replay;
			cTemporaryDirectory folder;
			EXPECT_TRUE(LinkDataDirectory(folder.GetPath()));
			EXPECT_TRUE(WriteTextFile(folder.GetPath() + "/settings.ini",
				"resolutionWidth = " + std::to_string(i_width) + "\nresolutionHeight = " + std::to_string(i_height) + "\nframeRate = 0\n"));
			EXPECT_TRUE(WriteTextFile(folder.GetPath() + "/recorded session.txt", i_session));

			cChildProcess program;
			const auto start = std::chrono::steady_clock::now();
			EXPECT_TRUE(program.Start(GetProgramPath(), folder.GetPath(), { "--replay", "recorded session.txt" })) << program.GetStartError();
			// The status line says that it is a replay
			cX11Session x11;
			const tWindowId window = x11.WaitForWindowByClass(GameWindowClass, StartTimeoutMilliseconds);
			EXPECT_NE(window, 0u) << program.GetStandardError();
			EXPECT_TRUE(WaitUntil([&] { return x11.GetTitle(window).value_or("").starts_with("Replay of recorded session.txt  |  Input Buffering  |  Mode: "); },
				StartTimeoutMilliseconds))
				<< x11.GetTitle(window).value_or("(none)");

			// It ends by itself after the last step
			EXPECT_TRUE(program.WaitForExit(180000));
			replay.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			EXPECT_EQ(program.GetExitCode(), 0) << program.GetStandardError();
			replay.log = ReadTextLines(folder.GetPath() + "/quellon.log").value_or(std::vector<std::string>{});
			replay.frameCount = NumberAfter(replay.log, "The replay of", " steps in ");
			return replay;
		}

		// Held until the program has acted on it
		void Tap(const std::int32_t i_key)
		{
			ASSERT_TRUE(PressGameKey(i_key)) << i_key;
		}

		// Holds the key until the program has acted on it, and waits until the mode in the title reads i_mode
		void TapForMode(const std::int32_t i_key, const std::string& i_mode)
		{
			Tap(i_key);
			EXPECT_TRUE(WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").find("Mode: " + i_mode + "  (") != std::string::npos; },
				s_changeTimeout))
				<< m_x11.GetTitle(m_window).value_or("(none)");
		}

		// Waits until the terminal shows the piece once more than it did at i_before
		bool WaitForAnotherOnTerminal(const std::string& i_piece, const std::size_t i_before)
		{
			return WaitUntil([&] { return CountInLogSoFar(i_piece) > i_before; }, KeySeenTimeoutMilliseconds);
		}
	};
}

TEST_F(SessionEndToEnd, ARecordedSessionReplaysToTheSameRuleLinesInTheProgramAndInTheTool)
{
	// Record, with the shipped table, at a size whose frames stay shorter than a tap's hold also in a
	// sanitizer build on a busy machine
	ASSERT_TRUE(MakeWorkingFolder(GetDirectory()));
	ASSERT_TRUE(WriteTextFile(GetDirectory() + "/settings.ini", "resolutionWidth = 320\nresolutionHeight = 240\n"));
	ASSERT_TRUE(StartProgram(GetProgramPath(), { "--record", "session.txt" }));
	ASSERT_TRUE(WaitForWindow());
	ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
	// Keys are read once the first status line is up
	ASSERT_TRUE(WaitForTitleStart("Input Buffering"));

	// Step run mode: a buffered attack is thrown away by the dodge that cuts in, and Enter ends the attack
	TapForMode('2', "Attacking");
	for (const std::int32_t key : { std::int32_t{ 'J' }, std::int32_t{ 'K' }, std::int32_t{ 'L' }, s_space, s_return })
	{
		Tap(key);
	}
	// Live run mode in the air: the presses wait behind the landing and the heavy attack
	TapForMode('T', "Attacking");
	TapForMode('3', "In the air");
	const std::string freeAgain = "The action ended and the buffer is empty";
	const std::size_t freeBefore = CountInLogSoFar(freeAgain);
	for (const std::int32_t key : { std::int32_t{ 'K' }, std::int32_t{ 'J' }, std::int32_t{ 'K' } })
	{
		Tap(key);
	}
	// Until they have all come out
	EXPECT_TRUE(WaitForAnotherOnTerminal(freeAgain, freeBefore));

	// A new table on disk, written by the tool, and F5 loads it (a mode change after it shows that
	// the key was read). Its light attack's window is shorter than the heavy attack that it waits
	// behind, so it expires.
	ASSERT_TRUE(WriteTextFile(GetDirectory() + "/reloaded.txt", s_reloadedTable));
	const auto written = RunProgram(s_toolPath, GetDirectory(), s_changeTimeout, { "write", "reloaded.txt", "data/InputBuffers/combat.inputbuffer" });
	ASSERT_EQ(written.exitCode, 0) << written.standardOutput << written.standardError;
	Tap(s_f5);
	TapForMode('3', "In the air");
	const std::string expired = "press(es) expired before they could be used";
	const std::size_t expiredBefore = CountInLogSoFar(expired);
	Tap('K');
	Tap('J');
	EXPECT_TRUE(WaitForAnotherOnTerminal(expired, expiredBefore));
	TapForMode('1', "Free");
	Tap('L');

	ASSERT_TRUE(EndWithEscape());
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
	const auto recordedLog = ReadLog();
	const auto sessionLines = ReadTextLines(GetDirectory() + "/session.txt").value_or(std::vector<std::string>{});
	ASSERT_FALSE(sessionLines.empty());
	EXPECT_EQ(sessionLines.front(), "quellon session 1");
	EXPECT_THAT(sessionLines, testing::Contains(testing::EndsWith(" reload")));
	EXPECT_THAT(sessionLines, testing::Contains("input LightAttack window 0.25 priority 1"));
	EXPECT_THAT(sessionLines.back(), testing::StartsWith("steps "));
	std::string session;
	for (const auto& line : sessionLines)
	{
		session += line + "\n";
	}

	// The rules did what the keys asked for, and the recording holds each of these
	const auto recorded = RuleLinesOfLog(recordedLog);
	ExpectLinesInOrder(recorded, {
		"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
		"LightAttack was pressed before the dodge and was thrown away",
		"Output: Dodge (a dodge cuts the attack short)",
		"Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)",
		"Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)",
	});
	ExpectLineStartsInOrder(recorded, { "Reloaded the input table: capacity 6", "Mode: In the air.", "1 press(es) expired before they could be used",
		"Mode: Free.", "Output: Dodge (the player is free)" });

	// The program, once small and alone, once at the full size while the test keeps every core busy
	// twice over (four busy threads left a 15-core machine's full-size frames as quick as the small ones)
	const sReplay quick = Replay(session, 320, 240);
	sReplay slow;
	{
		const cBusyCores busyCores(std::max(4u, 2 * std::thread::hardware_concurrency()));
		slow = Replay(session, 1280, 960);
	}
	EXPECT_EQ(RuleLinesOfLog(quick.log), recorded);
	EXPECT_EQ(RuleLinesOfLog(slow.log), recorded);

	const double quickRate = quick.frameCount / quick.seconds;
	const double slowRate = slow.frameCount / slow.seconds;
	std::printf("Replay frame rates: %u frames in %.1f s (%.1f per second) at 320 x 240 alone; %u frames in %.1f s (%.1f per second) "
				"at 1280 x 960 beside busy threads\n",
		quick.frameCount, quick.seconds, quickRate, slow.frameCount, slow.seconds, slowRate);
	// The point of the two runs: the frame rates differ clearly, the rule lines not at all
	EXPECT_GT(quickRate, 2.0 * slowRate);

	// The tool
	fs::create_directory(GetDirectory() + "/tool");
	ASSERT_TRUE(WriteTextFile(GetDirectory() + "/tool/session.txt", session));
	const auto tool = RunProgram(s_toolPath, GetDirectory() + "/tool", 60000, { "replay", "session.txt" });
	ASSERT_EQ(tool.exitCode, 0) << tool.standardError;
	EXPECT_EQ(SplitLines(tool.standardOutput), recorded);
}

// A command line or a session file that can't be used fails the start: its one error in the log, the
// failed start's message box, exit status 1, and nothing played or recorded
TEST_F(SessionEndToEnd, ABadCommandLineOrSessionFileFailsTheStartWithItsOneError)
{
	struct sCase
	{
		std::vector<std::string> arguments;
		const char* error;
	};
	const std::string table = "table\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput HeavyAttack window 1 priority 2\n"
							  "input Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend\n";
	ASSERT_TRUE(WriteTextFile(GetDirectory() + "/unknown key.txt", "quellon session 1\n" + table + "0 key 2\n3 key X\nsteps 9\n"));
	ASSERT_TRUE(WriteTextFile(GetDirectory() + "/truncated.txt", "quellon session 1\n" + table + "0 key 2\n3 key J\n"));
	ASSERT_TRUE(LinkDataDirectory(GetDirectory()));
	// Nobody reads it: a waiting opening would hold the start, where no SIGTERM ends it
	ASSERT_EQ(mkfifo((GetDirectory() + "/rec.fifo").c_str(), 0644), 0);
	const sCase cases[] = {
		{ { "--recrod", "session.txt" }, "The command line has an unknown option \"--recrod\": the program takes --record FILE or --replay FILE [--partial]" },
		{ { "--replay" }, "The option --replay needs a file name after it" },
		{ { "--replay", "unknown key.txt" }, "\"unknown key.txt\" line 11: unknown key \"X\"" },
		{ { "--replay", "truncated.txt" }, "\"truncated.txt\" line 11: the session ends without its final \"steps\" line (truncated)" },
		{ { "--replay", "missing.txt" }, "The session \"missing.txt\": the file can't be found" },
		{ { "--record", "no such folder/session.txt" }, "The session file no such folder/session.txt couldn't be created: No such file or directory" },
		{ { "--record", "rec.fifo" }, "The session file rec.fifo couldn't be created: it is not a regular file" },
	};
	constexpr const char* failedStartText = "Initialization failed! (Check the log file for details.) This program will now exit.";
	for (const auto& testCase : cases)
	{
		SCOPED_TRACE(testCase.arguments.front() + (testCase.arguments.size() > 1 ? " " + testCase.arguments[1] : ""));
		std::filesystem::remove(GetDirectory() + "/quellon.log");
		cChildProcess program;
		ASSERT_TRUE(program.Start(GetProgramPath(), GetDirectory(), testCase.arguments)) << program.GetStartError();
		const auto processId = static_cast<std::uint32_t>(program.GetProcessId());
		const tWindowId box = m_x11.WaitForWindow(
			[&](const tWindowId i_window) { return (m_x11.GetTitle(i_window).value_or("") == "Message to User") && (m_x11.GetProcessId(i_window) == processId); },
			StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << program.GetStandardError();
		EXPECT_EQ(m_x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), failedStartText);
		ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeoutMilliseconds));
		ASSERT_TRUE(m_x11.TapKey(s_return, HoldMilliseconds));
		// The clean-up after the box, in a sanitizer build on a busy machine
		ASSERT_TRUE(program.WaitForExit(StartTimeoutMilliseconds));
		EXPECT_EQ(program.GetExitCode(), 1);

		const auto log = ReadLog();
		EXPECT_THAT(log, testing::Contains(testing::HasSubstr(testCase.error)));
		EXPECT_THAT(log, testing::Contains("Application initialization failed!"));
		// Nothing was played or recorded
		EXPECT_THAT(log, testing::Not(testing::Contains(testing::StartsWith("Mode: "))));
		EXPECT_THAT(log, testing::Not(testing::Contains(testing::StartsWith("Playing the session"))));
		EXPECT_FALSE(std::filesystem::exists(GetDirectory() + "/session.txt"));
	}
}

// A recording is never written into a file that the run holds or reads: the log, or the input table
// (the same file under any name: a path of its own, a link, a hard link)
TEST_F(SessionEndToEnd, ARecordingPathThatIsTheLogOrTheTableFailsTheStartAndLeavesTheFileAlone)
{
	ASSERT_TRUE(MirrorDataDirectory("InputBuffers/combat.inputbuffer"));
	const std::string table = GetDirectory() + "/data/InputBuffers/combat.inputbuffer";
	std::filesystem::copy_file(GetSourceDirectory() + "/data/InputBuffers/combat.inputbuffer", table);
	const std::string tableBytes = ReadWholeText(table);
	ASSERT_FALSE(tableBytes.empty());
	std::filesystem::create_hard_link(table, GetDirectory() + "/table-link.session");
	std::filesystem::create_symlink("quellon.log", GetDirectory() + "/log-link.session");
	struct sCase
	{
		const char* path;
		const char* why;
	};
	const sCase cases[] = {
		{ "./quellon.log", "it is the program's log file" },
		{ "log-link.session", "it is the program's log file" },
		{ "data/InputBuffers/combat.inputbuffer", "it is the input table data/InputBuffers/combat.inputbuffer" },
		{ "table-link.session", "it is the input table data/InputBuffers/combat.inputbuffer" },
	};
	for (const auto& testCase : cases)
	{
		SCOPED_TRACE(testCase.path);
		std::filesystem::remove(GetDirectory() + "/quellon.log");
		cChildProcess program;
		ASSERT_TRUE(program.Start(GetProgramPath(), GetDirectory(), { "--record", testCase.path })) << program.GetStartError();
		const auto processId = static_cast<std::uint32_t>(program.GetProcessId());
		const tWindowId box = m_x11.WaitForWindow(
			[&](const tWindowId i_window) { return (m_x11.GetTitle(i_window).value_or("") == "Message to User") && (m_x11.GetProcessId(i_window) == processId); },
			StartTimeoutMilliseconds);
		if (box == 0)
		{
			program.Kill();
			ADD_FAILURE() << "no box: the program started; the log:\n" << testing::PrintToString(ReadLog());
		}
		else
		{
			EXPECT_EQ(m_x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), "Initialization failed! (Check the log file for details.) This program will now exit.");
			ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeoutMilliseconds));
			ASSERT_TRUE(m_x11.TapKey(s_return, HoldMilliseconds));
			ASSERT_TRUE(program.WaitForExit(StartTimeoutMilliseconds));
			EXPECT_EQ(program.GetExitCode(), 1);
		}
		const auto log = ReadLog();
		EXPECT_THAT(log, testing::Contains(std::string("The session can't be recorded to \"") + testCase.path + "\": " + testCase.why));
		EXPECT_THAT(log, testing::Not(testing::Contains("quellon session 1")));
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
		EXPECT_EQ(ReadWholeText(table), tableBytes);
		if (ReadWholeText(table) != tableBytes)
		{
			std::filesystem::remove(table);
			std::filesystem::copy_file(GetSourceDirectory() + "/data/InputBuffers/combat.inputbuffer", table);
			std::filesystem::remove(GetDirectory() + "/table-link.session");
			std::filesystem::create_hard_link(table, GetDirectory() + "/table-link.session");
		}
	}
}

// A replay in the game: the session's events act between the same steps however the loop groups its
// steps into iterations, and the game ends itself after the last step

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/Rules/cSessionPlayer.h"
#include "Game/cPelkoGame.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <fstream>
#include <limits>

namespace quellon::GameTests
{
	namespace
	{
		// Live run mode in the air, presses that wait, one that expires, a reload that shortens the
		// light attack's window, and keys in the same step as the reload and as the last step
		constexpr const char* s_session = "quellon session 1\n"
										  "table\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput HeavyAttack window 1 priority 2\n"
										  "input Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend\n"
										  "0 key T\n0 key 3\n2 key K\n2 key J\n9 key K\n"
										  "30 reload\ncapacity 6\nduplicates no\ninput LightAttack window 0.25 priority 1\ninput HeavyAttack window 1 priority 2\n"
										  "input Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend\n"
										  "30 key 3\n31 key K\n33 key J\n47 key 1\n52 key L\nsteps 52\n";

		std::intptr_t ClosingProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
			const std::intptr_t i_lParam)
		{
			if (i_message == Platform::Messages::NcCreate)
			{
				return 1;
			}
			if (i_message == Platform::Messages::Close)
			{
				return 0;
			}
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		}

		// Runs the loop's calls itself: one poll, then the iteration's steps
		class cReplayingGame : public cPelkoGame
		{
		public:
			cResultCode Start(const std::string& i_path, const bool i_isPartial = false)
			{
				options.replayPath = i_path;
				options.isPartialReplay = i_isPartial;
				return StartSession(false);
			}
			cResultCode StartRecording(const std::string& i_path)
			{
				options.recordPath = i_path;
				return StartSession(true);
			}
			void EndRecording() { EndSession(); }
			void Iterate(const unsigned i_stepCount)
			{
				UpdateFromInput();
				for (unsigned i = 0; i < i_stepCount; ++i)
				{
					UpdateSimulationFromTime(cRules::StepPeriod);
				}
			}
			void AttachMainWindow(const Platform::tWindow i_window) { mainWindow = i_window; }
			void SetExitCode(const std::int32_t i_exitCode) { exitCode = i_exitCode; }
			bool IsExitRequested() const { return exitRequested; }
			std::int32_t GetExitCode() const { return exitCode; }
		};

		class GameReplay : public cInTemporaryDirectory
		{
		protected:
			void SetUp() override
			{
				cInTemporaryDirectory::SetUp();
				Platform::Test::Reset();
				std::ofstream(directory / "session.txt") << s_session;
			}
			void TearDown() override
			{
				Platform::Test::Reset();
				cInTemporaryDirectory::TearDown();
			}

			// A main window of the game's class for Exit to close (the game destroys it when it goes)
			Platform::tWindow CreateMainWindow(const char* i_className)
			{
				if (windowClass == 0)
				{
					Platform::sWindowClass description;
					description.className = i_className;
					description.procedure = ClosingProcedure;
					description.instance = Platform::GetProgramInstance();
					windowClass = Platform::RegisterWindowClass(description);
					EXPECT_NE(windowClass, 0);
				}
				return Platform::CreateWindow(windowClass, "replay", Platform::eWindowStyle::Main, Platform::GetProgramInstance(), nullptr);
			}

			Platform::tAtom windowClass = 0;

			// The lines that the rules wrote, without the replay's own
			std::vector<std::string> TakeRuleLines()
			{
				auto lines = TakeLogLines();
				std::erase_if(lines, [](const std::string& i_line) { return i_line.starts_with("Playing the session") || i_line.starts_with("The replay of"); });
				return lines;
			}
		};
	}

	TEST_F(GameReplay, EventsActBetweenTheSameStepsHoweverTheLoopGroupsItsSteps)
	{
		// The headless replay of the same session is the reference
		std::vector<std::string> expected;
		{
			sSession session;
			std::string message;
			ASSERT_TRUE(SessionReader::Read("session.txt", session, message).IsSuccess()) << message;
			cRules rules;
			ASSERT_TRUE(Replay(session, rules).IsSuccess());
			expected = TakeLogLines();
		}
		ASSERT_THAT(expected, testing::Contains(testing::StartsWith("1 press(es) expired before they could be used")));
		ASSERT_THAT(expected, testing::Contains(testing::StartsWith("Reloaded the input table: capacity 6")));

		// Steps per iteration, repeated: one at a time, the loop's most, none in some iterations, and an
		// uneven mix that runs past the end in one iteration
		const std::vector<std::vector<unsigned>> patterns = { { 1 }, { 5 }, { 0, 0, 2, 0, 1 }, { 3, 0, 5, 1, 4 } };
		for (const auto& pattern : patterns)
		{
			SCOPED_TRACE(testing::Message() << "pattern starting " << pattern.front() << ", " << pattern.size() << " long");
			// The game before this one destroyed its window as it went
			TakeLogLines();
			cReplayingGame game;
			ASSERT_TRUE(game.Start("session.txt").IsSuccess());
			game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
			game.SetExitCode(-1);
			std::size_t iteration = 0;
			while (!game.IsExitRequested() && (iteration < 1000))
			{
				game.Iterate(pattern[iteration % pattern.size()]);
				++iteration;
			}
			EXPECT_TRUE(game.IsExitRequested());
			EXPECT_EQ(game.GetExitCode(), 0);
			// No step beyond the session's, however many the last iteration asked for
			EXPECT_EQ(game.GetRules().GetStepCount(), 52u);
			EXPECT_EQ(TakeRuleLines(), expected);
		}
	}

	TEST_F(GameReplay, TheStatusLineSaysThatItIsAReplayAndTheKeyboardOnlyEndsIt)
	{
		cReplayingGame game;
		ASSERT_TRUE(game.Start("session.txt").IsSuccess());
		game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
		game.Iterate(0);
		EXPECT_THAT(game.GetStatusText(), testing::StartsWith("Replay of session.txt  |  Input Buffering  |  Mode: In the air  "));
		TakeLogLines();

		// J, F5 and the mode keys do nothing of their own; the session's next key acts at its step
		for (const std::int32_t key : { std::int32_t{ 'J' }, std::int32_t{ '1' }, Platform::VirtualKeys::F5 })
		{
			Platform::Test::SetKeyDown(key, true);
		}
		game.Iterate(1);
		game.Iterate(1);
		EXPECT_THAT(TakeRuleLines(), testing::IsEmpty());
		// After two steps
		game.Iterate(0);
		EXPECT_THAT(TakeRuleLines(), testing::ElementsAre("HeavyAttack waits for the landing (buffered: HeavyAttack)",
			"LightAttack waits for the landing (buffered: HeavyAttack, LightAttack)"));
		EXPECT_FALSE(game.IsExitRequested());

		Platform::Test::SetKeyDown(Platform::VirtualKeys::Escape, true);
		game.Iterate(0);
		EXPECT_TRUE(game.IsExitRequested());
		EXPECT_EQ(game.GetExitCode(), 0);
	}

	namespace
	{
		// The rules' lines, whole
		struct sRuleLines final : iRuleLineSink
		{
			void OnRuleLine(const std::string_view i_line) override { lines.emplace_back(i_line); }
			std::vector<std::string> lines;
		};

		// Plays a session in the game to its end, one step an iteration
		void PlayToTheEnd(cReplayingGame& io_game)
		{
			for (std::size_t iteration = 0; !io_game.IsExitRequested() && iteration < 10000; ++iteration)
			{
				io_game.Iterate(1);
			}
		}
	}

	TEST_F(GameReplay, TheGamesReplayHandsOnLinesPastTheLogsLimitWholeAsTheToolPrintsThem)
	{
		const std::filesystem::path sessions = std::filesystem::path(QUELLON_SOURCE_DIR) / "tests/Game/Sessions";
		cReplayingGame game;
		sRuleLines sink;
		game.GetRules().SetRuleLineSink(&sink);
		ASSERT_TRUE(game.Start((sessions / "forty-presses.session").string()).IsSuccess());
		game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
		game.SetExitCode(-1);
		PlayToTheEnd(game);
		EXPECT_EQ(game.GetExitCode(), 0);
		std::string transcript;
		for (const auto& line : sink.lines)
		{
			transcript += line + "\n";
		}
		EXPECT_EQ(transcript, ReadWholeText(sessions / "forty-presses.transcript"));
		EXPECT_THAT(sink.lines, testing::Contains(testing::SizeIs(testing::Gt(511u))));
		// The log keeps its own limit
		EXPECT_THAT(TakeLogLines(), testing::Contains(testing::StartsWith("FORMATTING ERROR! ")));
	}

	TEST_F(GameReplay, ManyEventsAtOneStepAreSpreadOverIterationsSoEscapeStillEndsTheReplayAtOnce)
	{
		// Thousands of keys after no step at all, the second Enter listing them all
		std::string text = "quellon session 1\ntable\ncapacity 8\nduplicates yes\ninput LightAttack window 1 priority 1\nend\n0 key 2\n0 key Enter\n";
		constexpr std::size_t PressCount = 3000;
		for (std::size_t i = 0; i < PressCount; ++i)
		{
			text += "0 key J\n";
		}
		text += "0 key Enter\n1 key J\nsteps 2\n";
		std::ofstream(directory / "crowded.session") << text;

		std::vector<std::string> expected;
		{
			sSession session;
			std::string message;
			ASSERT_TRUE(SessionReader::Read("crowded.session", session, message).IsSuccess()) << message;
			cRules rules;
			ASSERT_TRUE(Replay(session, rules).IsSuccess());
			expected = TakeLogLines();
		}

		// However long one iteration runs, the rules take no step while events of their step count wait
		{
			cReplayingGame game;
			ASSERT_TRUE(game.Start("crowded.session").IsSuccess());
			game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
			game.SetExitCode(-1);
			game.Iterate(5);
			EXPECT_EQ(game.GetRules().GetStepCount(), 0u);
			EXPECT_LT(TakeRuleLines().size(), PressCount / 2);
			PlayToTheEnd(game);
			EXPECT_EQ(game.GetExitCode(), 0);
			EXPECT_EQ(game.GetRules().GetStepCount(), 2u);
		}
		// The lines of the whole replay, the first iteration's included, are the headless replay's
		TakeLogLines();
		{
			cReplayingGame game;
			ASSERT_TRUE(game.Start("crowded.session").IsSuccess());
			game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
			game.SetExitCode(-1);
			PlayToTheEnd(game);
			EXPECT_EQ(TakeRuleLines(), expected);
		}

		// Escape in the middle of the pile: that iteration plays nothing more
		cReplayingGame game;
		ASSERT_TRUE(game.Start("crowded.session").IsSuccess());
		game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
		game.Iterate(1);
		TakeLogLines();
		Platform::Test::SetKeyDown(Platform::VirtualKeys::Escape, true);
		game.Iterate(5);
		EXPECT_TRUE(game.IsExitRequested());
		EXPECT_THAT(TakeRuleLines(), testing::IsEmpty());
		EXPECT_EQ(game.GetRules().GetStepCount(), 0u);
	}

	TEST_F(GameReplay, ACutOffSessionPlaysToItsLastWholeEventWithPartialAndFailsTheStartWithout)
	{
		const std::string whole = s_session;
		// Cut in the middle of "33 key J"
		const std::string cut = whole.substr(0, whole.find("33 key J") + 4);
		std::ofstream(directory / "cut.txt", std::ios::binary) << cut;
		{
			cReplayingGame game;
			EXPECT_EQ(game.Start("cut.txt"), ResultCodes::Failure);
			EXPECT_THAT(TakeLogLines(), testing::ElementsAre(testing::HasSubstr("\"cut.txt\" line 25: expected \"<steps> key <name>\"")));
		}
		std::vector<std::string> expected;
		{
			sSession session;
			std::string message, note;
			ASSERT_TRUE(SessionReader::Read("cut.txt", session, message, &note).IsSuccess()) << message;
			cRules rules;
			ASSERT_TRUE(Replay(session, rules).IsSuccess());
			expected = TakeLogLines();
			expected.erase(expected.begin());
		}
		cReplayingGame game;
		ASSERT_TRUE(game.Start("cut.txt", true).IsSuccess());
		EXPECT_THAT(TakeLogLines(), testing::ElementsAre("The session \"cut.txt\" line 25: expected \"<steps> key <name>\", \"<steps> reload\" or \"steps <count>\"; "
														 "replayed up to its last whole event, line 24 (31 steps)",
										"Playing the session \"cut.txt\" instead of the keyboard (Escape ends it)"));
		game.AttachMainWindow(CreateMainWindow(game.GetWindowClassName()));
		game.SetExitCode(-1);
		PlayToTheEnd(game);
		EXPECT_EQ(game.GetExitCode(), 0);
		EXPECT_EQ(game.GetRules().GetStepCount(), 31u);
		EXPECT_EQ(TakeRuleLines(), expected);
	}

	TEST_F(GameReplay, AReloadThatTheRecordingCannotHoldIsRefusedAndTheRunningTableStays)
	{
		const std::filesystem::path tablePath = directory / cInputBuffer::DefaultPath;
		std::filesystem::create_directories(tablePath.parent_path());
		WriteFileBytes(tablePath, MakeTableBytes(5, false, { { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
		cReplayingGame game;
		ASSERT_TRUE(game.LoadInputTable().IsSuccess());
		ASSERT_TRUE(game.StartRecording("run.session").IsSuccess());
		TakeLogLines();
		const std::string started = ReadWholeText(directory / "run.session");
		const auto pressF5 = [&] {
			Platform::Test::SetKeyDown(Platform::VirtualKeys::F5, true);
			game.Iterate(1);
			Platform::Test::SetKeyDown(Platform::VirtualKeys::F5, false);
			game.Iterate(0);
		};

		const struct
		{
			const char* name;
			std::vector<sInputSpec> inputs;
			const char* why;
		} cases[]{
			{ "a NaN window", { { "LightAttack", std::numeric_limits<float>::quiet_NaN(), 1 } }, "the window of LightAttack is no finite number of seconds, 0 or more" },
			{ "an infinite window", { { "Jump", std::numeric_limits<float>::infinity(), 1 } }, "the window of Jump is no finite number of seconds, 0 or more" },
			{ "a blank in a name", { { "Light Attack", 1.0f, 1 } }, "bad input name \"Light Attack\": a name has no control bytes, blanks or \"#\"" },
			{ "a # in a name", { { "Jump#1", 1.0f, 1 } }, "bad input name \"Jump#1\": a name has no control bytes, blanks or \"#\"" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			WriteFileBytes(tablePath, MakeTableBytes(3, true, testCase.inputs));
			pressF5();
			EXPECT_THAT(TakeLogLines(), testing::ElementsAre(std::string("The input table wasn't reloaded: the session file run.session can't hold it (") + testCase.why
															 + "); the running table stays"));
			EXPECT_EQ(game.GetRules().GetInputBuffer().GetBufferCapacity(), 5);
			EXPECT_EQ(ReadWholeText(directory / "run.session"), started);
		}

		// A table that the text holds is taken and recorded, and the session reads back whole
		WriteFileBytes(tablePath, MakeTableBytes(6, false, { { "LightAttack", 0.25f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
		pressF5();
		EXPECT_EQ(game.GetRules().GetInputBuffer().GetBufferCapacity(), 6);
		EXPECT_THAT(TakeLogLines(), testing::ElementsAre("Reloaded the input table: capacity 6, duplicates no, LightAttack window 0.25 priority 1, HeavyAttack window 1 priority 2, "
															 "Dodge window 0.5 priority 3, Jump window 1.5 priority 0"));
		game.EndRecording();
		sSession session;
		std::string message;
		ASSERT_TRUE(SessionReader::Read("run.session", session, message).IsSuccess()) << message;
		ASSERT_EQ(session.events.size(), 1u);
		EXPECT_TRUE(session.events[0].isReload);
		EXPECT_EQ(session.events[0].table.capacity, 6);
	}
}

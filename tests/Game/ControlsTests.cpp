// The controls: keys polled through the test backend's keyboard, the status line in the title bar, Escape

#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"
#include "Game/cPelkoGame.h"
#include "tests/Game/GameTestSupport.h"
#include "tests/Game/StatusLine.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace quellon::GameTests
{
	namespace
	{
		using testing::ElementsAre;
		using testing::IsEmpty;

		// The virtual key codes of digits and letters equal the ASCII codes of the digits and
		// capital letters: 0x31 is '1' and 0x4A is 'J'.
		constexpr std::int32_t Key1 = 0x31, Key2 = 0x32, Key3 = 0x33, KeyJ = 0x4A, KeyK = 0x4B, KeyL = 0x4C, KeyE = 0x45, KeyT = 0x54;
		constexpr std::int32_t Escape = Platform::VirtualKeys::Escape, Space = Platform::VirtualKeys::Space, Enter = Platform::VirtualKeys::Return,
			Backspace = Platform::VirtualKeys::Back;

		struct sTableKey
		{
			std::int32_t virtualKey;
			eControlKey key;
			const char* name;
		};

		// The table of keys as the controls read it
		constexpr sTableKey TableKeys[] = {
#define QUELLON_TABLE_KEY(i_key, i_name, i_virtualKey, ...) { Platform::VirtualKeys::i_virtualKey, eControlKey::i_key, i_name },
			QUELLON_CONTROL_KEYS(QUELLON_TABLE_KEY)
#undef QUELLON_TABLE_KEY
		};

		// Lives outside the fixture because a window procedure is a plain function with no access
		// to the test object. SetUp sets it back to 0 for each test.
		int s_closeMessageCount = 0;

		// Counts Close instead of destroying the window, so Escape can be seen on every poll
		std::intptr_t RecordingProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
			const std::intptr_t i_lParam)
		{
			if (i_message == Platform::Messages::NcCreate)
			{
				// A zero answer to NcCreate would make the creation of the window fail.
				return 1;
			}
			if (i_message == Platform::Messages::Close)
			{
				++s_closeMessageCount;
				// Ends the handling here, since the default procedure would answer Close by
				// destroying the window.
				return 0;
			}
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		}

		// Reaches the framework's state that Exit works on
		class cControlledGame : public cPelkoGame
		{
		public:
			void AttachMainWindow(const Platform::tWindow i_window) { mainWindow = i_window; }
			void SetExitCode(const std::int32_t i_exitCode) { exitCode = i_exitCode; }
			std::int32_t GetExitCode() const { return exitCode; }
			bool IsExitRequested() const { return exitRequested; }
		};

		class Controls : public cInTemporaryDirectory
		{
		protected:
			void SetUp() override
			{
				// The base comes first because LoadTable writes into its directory.
				cInTemporaryDirectory::SetUp();
				Platform::Test::Reset();
				s_closeMessageCount = 0;
				// Dodge has the highest priority, and LightAttack and Jump share the lowest. The
				// order in which the tests expect a full buffer to empty rests on these numbers.
				LoadTable({ { "LightAttack", 5.0f, 1 }, { "HeavyAttack", 5.0f, 2 }, { "Dodge", 5.0f, 3 }, { "Jump", 5.0f, 1 } });
			}

			void TearDown() override
			{
				Platform::Test::Reset();
				cInTemporaryDirectory::TearDown();
			}

			void LoadTable(const std::vector<sInputSpec>& i_inputs)
			{
				WriteFileBytes(directory / "controls.inputbuffer", MakeTableBytes(5, false, i_inputs));
				static_cast<void>(game.LoadInputTable("controls.inputbuffer"));
				// Drops the lines that loading wrote, so a test's first TakeLogLines holds only
				// what its own keys caused.
				TakeLogLines();
			}

			Platform::tWindow CreateMainWindow()
			{
				Platform::sWindowClass windowClass;
				// Takes the game's own class name, and the title below is the game's too. The
				// status line tests never call AttachMainWindow, yet expect the game to set this
				// window's title.
				windowClass.className = game.GetWindowClassName();
				windowClass.procedure = RecordingProcedure;
				windowClass.instance = Platform::GetProgramInstance();
				const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
				EXPECT_NE(atom, 0);
				const Platform::tWindow window =
					Platform::CreateWindow(atom, game.GetWindowTitle(), Platform::eWindowStyle::Main, Platform::GetProgramInstance(), nullptr);
				EXPECT_NE(window, nullptr);
				return window;
			}

			// One poll with exactly these keys down: the others go up first, then these go down in
			// the order given (a key down already stays down)
			void PollWith(std::initializer_list<std::int32_t> i_keys)
			{
				const auto isListed = [&](const std::int32_t i_key) { return std::find(i_keys.begin(), i_keys.end(), i_key) != i_keys.end(); };
				for (const std::int32_t key : { Escape, Platform::VirtualKeys::F5 })
				{
					Platform::Test::SetKeyDown(key, isListed(key));
				}
				for (const auto& key : TableKeys)
				{
					if (!isListed(key.virtualKey))
					{
						Platform::Test::SetKeyDown(key.virtualKey, false);
					}
				}
				for (const auto key : i_keys)
				{
					Platform::Test::SetKeyDown(key, true);
				}
				game.UpdateFromInput();
			}

			// Down in one poll, up in the next
			void Tap(const std::int32_t i_key)
			{
				PollWith({ i_key });
				// Without this poll a second Tap of the same key would look like one long hold and
				// wouldn't count as a press.
				PollWith({});
			}

			cControlledGame game;
		};
	}

	TEST_F(Controls, HoldingAKeyPressesOnceAndPressingItAgainPressesAgain)
	{
		// Already down at the first poll counts as a press
		for (int poll = 0; poll < 5; ++poll)
		{
			PollWith({ KeyJ });
		}
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the player is free)"));
		PollWith({});
		PollWith({ KeyJ });
		PollWith({ KeyJ });
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the player is free)"));
		EXPECT_THAT(game.GetRules().GetPressedHistory(), ElementsAre(game.GetRules().GetInput(cRules::eRole::LightAttack), game.GetRules().GetInput(cRules::eRole::LightAttack)));
	}

	TEST_F(Controls, AKeyWhoseInputIsMissingDoesNothing)
	{
		LoadTable({ { "LightAttack" }, { "HeavyAttack" }, { "Dodge" } });
		Tap(Space);
		Tap(KeyJ);
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the player is free)"));
		EXPECT_THAT(game.GetRules().GetPressedHistory(), ElementsAre(game.GetRules().GetInput(cRules::eRole::LightAttack)));
	}

	TEST_F(Controls, KeysThatGoDownBetweenTwoPollsActInTheOrderTheyWentDown)
	{
		PollWith({ Key1, Key2, Key3, KeyJ, KeyK, KeyL, Space, Enter, Backspace, KeyE, KeyT });
		EXPECT_THAT(TakeLogLines(),
			ElementsAre("Mode: Free. Every press is used right away",
				"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
				"Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)",
				"LightAttack waits for the landing (buffered: LightAttack)", "HeavyAttack waits for the landing (buffered: LightAttack, HeavyAttack)",
				"Dodge waits for the landing (buffered: LightAttack, HeavyAttack, Dodge)",
				"Jump waits for the landing (buffered: LightAttack, HeavyAttack, Dodge, Jump)",
				"Landed. Buffered: LightAttack, HeavyAttack, Dodge, Jump", "Output: Dodge (highest priority left in the buffer)",
				"Output: HeavyAttack (highest priority left in the buffer)", "Output: LightAttack (highest priority left in the buffer)",
				"Output: Jump (highest priority left in the buffer)", "Pressed: LightAttack, HeavyAttack, Dodge, Jump",
				"Output:  Dodge, HeavyAttack, LightAttack, Jump", "Cleared", "Expiry is now ON (each press is dropped after its buffer window)",
				"Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)"));

		// 2 and J in one poll: Attacking first, then the press waits there
		PollWith({});
		PollWith({ Key2, KeyJ });
		EXPECT_THAT(TakeLogLines(), ElementsAre("Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
			"LightAttack waits for the attack to end (buffered: LightAttack)"));
		// J and then 1 in one poll: J still meets Attacking, then the mode changes
		PollWith({});
		PollWith({ KeyJ, Key1 });
		EXPECT_THAT(TakeLogLines(), ElementsAre("LightAttack waits for the attack to end (buffered: LightAttack)", "Mode: Free. Every press is used right away"));

		// Each poll read the whole keyboard once (a reading is a round trip to a display server), not once per key
		EXPECT_EQ(Platform::Test::GetKeyboardReadCount(), 5u);
	}

	// Each key of the table, tapped with a light attack waiting in Attacking, does what its row's
	// action does to rules that are kept in step with the game's
	TEST_F(Controls, EachKeyOfTheTableActsAsItsRowSays)
	{
		cRules mirror;
		ASSERT_TRUE(mirror.LoadInputTable("controls.inputbuffer").IsSuccess());
		TakeLogLines();
		for (const auto& key : TableKeys)
		{
			SCOPED_TRACE(key.name);
			Tap(Key2);
			Tap(KeyJ);
			Tap(key.virtualKey);
			const auto played = TakeLogLines();
			mirror.Act(eControlKey::Attacking);
			mirror.Act(eControlKey::LightAttack);
			mirror.Act(key.key);
			EXPECT_EQ(played, TakeLogLines());
			// A key that did nothing here would hide a wrong code
			EXPECT_GT(played.size(), 2u);
		}
	}

	TEST_F(Controls, EnterCutsTheActionInTheLiveRunModeAndEndsTheAttackInTheStepRunMode)
	{
		Tap(KeyT);
		Tap(Key2);
		Tap(KeyJ);
		TakeLogLines();
		// Shows that a timed attack is running, without which the 0 after Enter would prove
		// nothing.
		ASSERT_GT(game.GetRules().GetActionTimeLeft(), 0.0f);
		Tap(Enter);
		// No "The attack ended" here: the running attack only ends at the next step
		EXPECT_THAT(TakeLogLines(), IsEmpty());
		// Enter only sets the time left to 0. The single step after this ends the action and lets
		// the waiting LightAttack out.
		EXPECT_EQ(game.GetRules().GetActionTimeLeft(), 0.0f);
		game.UpdateSimulationFromTime(cRules::StepPeriod);
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the previous action ended)"));

		Tap(KeyT);
		Tap(Key2);
		Tap(KeyJ);
		TakeLogLines();
		Tap(Enter);
		EXPECT_THAT(TakeLogLines(), ElementsAre("The attack ended. Buffered: LightAttack", "Output: LightAttack (highest priority left in the buffer)",
			"Pressed: LightAttack", "Output:  LightAttack"));
		// Below zero, unlike the 0 that Enter left in the live run mode: no timed action is
		// waiting for a step to end it.
		EXPECT_LT(game.GetRules().GetActionTimeLeft(), 0.0f);
	}

	TEST_F(Controls, TheStatusLineFollowsModeExpiryAndRunModeAndIsSentOncePerChange)
	{
		CreateMainWindow();
		struct sCase
		{
			std::int32_t key;
			// Empty: the key does not change the status line, so nothing is sent
			std::string title;
		};
		// The rows drive one game, so each starts from the state that the row before left, and
		// reordering them changes the expected titles. The second Key1 repeats its title on
		// purpose: choosing the current mode again still sends. Going live turns expiry on, so
		// after "off" and "step" the next T gives "on" and "live".
		const sCase cases[]{
			{ 0, Status("Free", "-", "off", "step") },
			{ Key2, Status("Attacking", "attack ends", "off", "step") },
			{ KeyJ, "" },
			{ Enter, "" },
			{ Backspace, "" },
			{ Key3, Status("In the air", "land", "off", "step") },
			{ KeyE, Status("In the air", "land", "on", "step") },
			{ KeyT, Status("In the air", "land", "on", "live") },
			{ Key1, Status("Free", "-", "on", "live") },
			{ Key1, Status("Free", "-", "on", "live") },
			{ KeyE, Status("Free", "-", "off", "live") },
			{ KeyT, Status("Free", "-", "off", "step") },
			{ KeyT, Status("Free", "-", "on", "live") },
			{ Key2, Status("Attacking", "attack ends", "on", "live") },
		};
		std::size_t titleCount = 0;
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.title);
			// Key 0 stands for a poll with nothing down: the first status line is sent without any
			// key press.
			if (testCase.key == 0)
			{
				PollWith({});
			}
			else
			{
				Tap(testCase.key);
			}
			const auto titles = Platform::Test::GetTitlesSet();
			if (testCase.title.empty())
			{
				EXPECT_EQ(titles.size(), titleCount);
			}
			else
			{
				// A Tap is two polls, so one more title also means that the poll with the key up
				// didn't send it again.
				ASSERT_EQ(titles.size(), titleCount + 1);
				EXPECT_EQ(titles.back(), testCase.title);
				EXPECT_STREQ(game.GetStatusText(), testCase.title.c_str());
			}
			titleCount = titles.size();
			EXPECT_FALSE(game.DoesStatusNeedSending());
		}
		// 7 names no mode, so both functions have to answer with a placeholder.
		EXPECT_STREQ(cPelkoGame::GetModeDisplayText(static_cast<cPelkoGame::eMode>(7)), "?");
		EXPECT_STREQ(cPelkoGame::GetEnterText(static_cast<cPelkoGame::eMode>(7)), "-");
	}

	TEST_F(Controls, TheStatusLineIsRetriedEveryPollUntilTheWindowTakesIt)
	{
		for (int poll = 0; poll < 3; ++poll)
		{
			PollWith({});
		}
		// There is no window yet, so the three polls had nowhere to send the text and it stays
		// due.
		EXPECT_TRUE(game.DoesStatusNeedSending());

		CreateMainWindow();
		Platform::Test::SetTitleTimesOut(true);
		// Both polls of this Tap run into the time-out, while the status line itself changes from
		// expiry off to on.
		Tap(KeyE);
		EXPECT_THAT(Platform::Test::GetTitlesSet(), IsEmpty());
		EXPECT_TRUE(game.DoesStatusNeedSending());

		Platform::Test::SetTitleTimesOut(false);
		PollWith({});
		PollWith({});
		// Missed texts aren't queued: only the current one arrives, never the earlier one with
		// expiry off, and the second poll adds nothing.
		EXPECT_THAT(Platform::Test::GetTitlesSet(), ElementsAre(Status("Free", "-", "on", "step")));
		EXPECT_FALSE(game.DoesStatusNeedSending());
	}

	TEST_F(Controls, EscapeHeldDownExitsWithCodeZeroOnEveryPollAndThePollGoesOn)
	{
		const Platform::tWindow window = CreateMainWindow();
		game.AttachMainWindow(window);
		// Any code but 0 will do, so that the 0 checked below must have come from Escape.
		game.SetExitCode(7);

		PollWith({ Escape, KeyJ });
		EXPECT_EQ(s_closeMessageCount, 1);
		EXPECT_EQ(game.GetExitCode(), 0);
		EXPECT_TRUE(game.IsExitRequested());
		// The keys after Escape and the status line still ran in that poll
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the player is free)"));
		EXPECT_THAT(Platform::Test::GetTitlesSet(), ElementsAre(Status("Free", "-", "off", "step")));

		PollWith({ Escape, KeyJ });
		PollWith({ Escape });
		// Escape acts on each poll in which it is down, 1 + 2 = 3, unlike the other keys, which
		// act once per press. The poll without it adds nothing, but the exit stays requested.
		EXPECT_EQ(s_closeMessageCount, 3);
		PollWith({});
		EXPECT_EQ(s_closeMessageCount, 3);
		EXPECT_TRUE(game.IsExitRequested());
	}

	// What the keys do between two polls, and how many presses of J the next poll finds
	TEST_F(Controls, EveryKeyGoingDownSinceThePreviousPollIsAPress)
	{
		const struct
		{
			const char* name;
			void (*betweenPolls)();
			std::size_t pressCount;
		} cases[] = {
			{ "a tap between two polls", [] { Platform::Test::TapKey(KeyJ); }, 1 },
			{ "two taps", [] { Platform::Test::TapKey(KeyJ); Platform::Test::TapKey(KeyJ); }, 2 },
			{ "down, up and down again, then held", [] { Platform::Test::TapKey(KeyJ); Platform::Test::SetKeyDown(KeyJ, true); }, 2 },
			{ "held from before (it went down at the previous poll)", [] {}, 0 },
			{ "let go", [] { Platform::Test::SetKeyDown(KeyJ, false); }, 0 },
			{ "another key's tap", [] { Platform::Test::TapKey(0x51); }, 0 },
		};
		for (const auto& each : cases)
		{
			SCOPED_TRACE(each.name);
			each.betweenPolls();
			game.UpdateFromInput();
			const std::vector<std::string> lines = TakeLogLines();
			EXPECT_EQ(lines, std::vector<std::string>(each.pressCount, "Output: LightAttack (the player is free)"));
		}
		// The rules saw each press, and nothing else
		EXPECT_EQ(game.GetRules().GetPressedHistory().size(), 5u);
	}

	TEST_F(Controls, EscapeTappedBetweenTwoPollsExits)
	{
		const Platform::tWindow window = CreateMainWindow();
		game.AttachMainWindow(window);
		game.SetExitCode(7);
		Platform::Test::TapKey(KeyJ);
		Platform::Test::TapKey(Escape);
		game.UpdateFromInput();
		EXPECT_EQ(s_closeMessageCount, 1);
		EXPECT_EQ(game.GetExitCode(), 0);
		// The press before it still acted
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the player is free)"));
	}

	// A loop that stalled long enough for the queue to fill says how many transitions it lost, and
	// still acts on those that were kept, in their order
	TEST_F(Controls, TransitionsLostToAFullQueueAreLogged)
	{
		Platform::Test::TapKey(KeyJ);
		Platform::sInputTransition other;
		other.code = 0x51;
		for (std::size_t i = 0; i < Platform::InputTransitionCapacity + 1; ++i)
		{
			other.isDown = (i % 2) == 0;
			Platform::PushInputTransition(other);
		}
		game.UpdateFromInput();
		EXPECT_THAT(TakeLogLines(), ElementsAre("3 key transition(s) were lost because the queue of key transitions was full",
			"Output: LightAttack (the player is free)"));
		// Said once: the next poll has nothing to say
		Platform::Test::TapKey(KeyJ);
		game.UpdateFromInput();
		EXPECT_THAT(TakeLogLines(), ElementsAre("Output: LightAttack (the player is free)"));
	}
}

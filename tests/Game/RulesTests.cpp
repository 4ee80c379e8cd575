// The buffering rules as scripted sessions: operations and simulation steps against the log they write

#include "Game/Rules/HistoryEffects.h"
#include "Game/Rules/RuleLines.h"
#include "Game/Rules/cRules.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace quellon::GameTests
{
	namespace
	{
		using testing::ElementsAre;
		using testing::IsEmpty;
		using eMode = cRules::eMode;

		// These texts are compared whole, so a change to the wording in the rules has to be
		// repeated here and in the RulesByKey sessions, which spell some of them out again.
		constexpr const char* ExpiryOn = "Expiry is now ON (each press is dropped after its buffer window)";
		constexpr const char* ExpiryOff = "Expiry is now OFF";
		constexpr const char* RunModeLive = "Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)";
		constexpr const char* RunModeStep = "Run mode is now STEP (Enter ends the attack / jump)";
		constexpr const char* ModeFree = "Mode: Free. Every press is used right away";
		constexpr const char* ModeAttacking = "Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)";
		constexpr const char* ModeInTheAir = "Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)";
		constexpr const char* FreeAgain = "The action ended and the buffer is empty, so the player is free";

		// The values that a session may change in its table. Designated initializers let it name
		// just those, as in { .capacity = 2 }, but they must follow the order of the fields here.
		struct sTable
		{
			std::uint8_t capacity = 5;
			bool areDuplicatesAllowed = false;
			// Long windows unless a session is about expiry; LightAttack and Jump rank equal on purpose
			float lightWindow = 5.0f, heavyWindow = 5.0f, dodgeWindow = 5.0f, jumpWindow = 5.0f;
		};

		// Drives the rules by direct calls: load a table, set a mode, press inputs by role,
		// advance time in steps and compare the log. GoogleTest builds a new fixture for each
		// test, so no session sees the state of another.
		class Rules : public cInTemporaryDirectory
		{
		protected:
			void Load(const sTable& i_table = {})
			{
				// The table goes through a real file and the loader. It is written under directory
				// but loaded by its bare name, so that name has to resolve to the same place.
				WriteFileBytes(directory / "rules.inputbuffer",
					MakeTableBytes(i_table.capacity, i_table.areDuplicatesAllowed,
						{ { "LightAttack", i_table.lightWindow, 1 }, { "HeavyAttack", i_table.heavyWindow, 2 }, { "Dodge", i_table.dodgeWindow, 3 },
							{ "Jump", i_table.jumpWindow, 1 } }));
				// An ASSERT returns from the function that it stands in, which is why this helper
				// has to return void.
				ASSERT_TRUE(rules.LoadInputTable("rules.inputbuffer").IsSuccess());
				// A table that holds all four inputs loads without a log line, so each session
				// starts with an empty log.
				ASSERT_THAT(TakeLogLines(), IsEmpty());
			}

		public:
			// Public so a table of cases can point at them
			void J() { rules.Press(rules.GetInput(cRules::eRole::LightAttack)); }
			// GetInput gives the position of the role's input in the loaded table, so these
			// presses don't depend on the order in which a table lists its inputs.
			void K() { rules.Press(rules.GetInput(cRules::eRole::HeavyAttack)); }
			void L() { rules.Press(rules.GetInput(cRules::eRole::Dodge)); }
			void Space() { rules.Press(rules.GetInput(cRules::eRole::Jump)); }

		protected:

			// Leaves the log alone, so the lines of several steps gather until the session takes
			// them.
			void Steps(const int i_count)
			{
				for (int i = 0; i < i_count; ++i)
				{
					rules.StepRules(cRules::StepPeriod);
				}
			}

			// Steps one at a time until something is logged; the number of steps taken
			int StepsUntilLogged(std::vector<std::string>& o_lines)
			{
				// The limit turns a session in which nothing more is logged into a result of -1,
				// which no expected step count equals, instead of an endless loop.
				for (int step = 1; step <= 100; ++step)
				{
					rules.StepRules(cRules::StepPeriod);
					// Lines logged before the call come back together with those of the first
					// step. A session therefore takes the log first, or expects the earlier line
					// as well.
					o_lines = TakeLogLines();
					if (!o_lines.empty())
					{
						return step;
					}
				}
				return -1;
			}

			// The names run from the oldest press to the newest, and an empty buffer reads as
			// "nothing".
			std::string Waiting() const { return rules.GetInputBuffer().DescribeBufferedPresses(); }

			cRules rules;
		};
	}

	TEST_F(Rules, InFreeEveryPressComesOutAtOnceInEitherRunMode)
	{
		Load();
		rules.SetMode(eMode::Free);
		J();
		K();
		L();
		Space();
		EXPECT_THAT(TakeLogLines(), ElementsAre(ModeFree, "Output: LightAttack (the player is free)", "Output: HeavyAttack (the player is free)",
			"Output: Dodge (the player is free)", "Output: Jump (the player is free)"));
		EXPECT_EQ(Waiting(), "nothing");

		rules.ToggleRunMode();
		K();
		EXPECT_THAT(TakeLogLines(), ElementsAre(RunModeLive, "Output: HeavyAttack (the player is free)"));
		// No action time starts, so no step brings anything
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);
		// 30 steps of 1/15 s are 2 s, longer than the longest action in these sessions (0.7), so a
		// time started by mistake would have run out and logged something.
		Steps(30);
		EXPECT_THAT(TakeLogLines(), IsEmpty());
		EXPECT_EQ(rules.GetMode(), eMode::Free);
	}

	TEST_F(Rules, WithoutDuplicatesANewPressReplacesTheWaitingOneWithAFreshAge)
	{
		Load();
		rules.SetMode(eMode::Attacking);
		// A press ages only while expiry is on. Without this the age would be 0 in any case and
		// the check for a fresh age would prove nothing.
		rules.ToggleExpiry();
		J();
		// The first press is about 0.2 s old when the second one comes, so an age of 0 afterwards
		// can only belong to the new press.
		Steps(3);
		J();
		EXPECT_THAT(TakeLogLines(), ElementsAre(ModeAttacking, ExpiryOn, "LightAttack waits for the attack to end (buffered: LightAttack)",
			"LightAttack waits for the attack to end (buffered: LightAttack)"));
		ASSERT_EQ(rules.GetInputBuffer().GetBufferedPressCount(), 1u);
		EXPECT_EQ(rules.GetInputBuffer().GetBufferedPresses()[0].age, 0.0f);
		// The history keeps both presses although one of them is left in the buffer.
		EXPECT_THAT(rules.GetPressedHistory(), ElementsAre(rules.GetInput(cRules::eRole::LightAttack), rules.GetInput(cRules::eRole::LightAttack)));
	}

	TEST_F(Rules, AFullBufferDropsItsOldestPressSilentlyAfterADuplicateMadeRoom)
	{
		// With two slots the buffer goes [LightAttack], [LightAttack, HeavyAttack], then
		// [HeavyAttack, Jump] as the third press pushes out the oldest. No line of its own tells
		// of that loss; it shows only in the next list.
		Load({ .capacity = 2 });
		rules.SetMode(eMode::InTheAir);
		J();
		K();
		Space();
		// The waiting HeavyAttack makes room for the new one, so Jump is not pushed out
		K();
		EXPECT_THAT(TakeLogLines(), ElementsAre(ModeInTheAir, "LightAttack waits for the landing (buffered: LightAttack)",
			"HeavyAttack waits for the landing (buffered: LightAttack, HeavyAttack)", "Jump waits for the landing (buffered: HeavyAttack, Jump)",
			"HeavyAttack waits for the landing (buffered: Jump, HeavyAttack)"));
	}

	TEST_F(Rules, ADodgeThrowsAwayTheWaitingAttacksCutsInAndLeavesTheJumpWaiting)
	{
		Load();
		rules.SetMode(eMode::Attacking);
		J();
		K();
		Space();
		// The buffer is [LightAttack, HeavyAttack, Jump] here. The dodge logs both attacks as
		// thrown away, oldest first, before its own output, and Jump stays for EndAction.
		L();
		rules.EndAction();
		// "Output:  " with two spaces starts the history line and "Output: " with one space starts
		// a single output. The long run further down tells the two apart by this. The pressed
		// history also keeps the presses that were thrown away.
		EXPECT_THAT(TakeLogLines(),
			ElementsAre(ModeAttacking, "LightAttack waits for the attack to end (buffered: LightAttack)",
				"HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)",
				"Jump waits for the attack to end (buffered: LightAttack, HeavyAttack, Jump)", "LightAttack was pressed before the dodge and was thrown away",
				"HeavyAttack was pressed before the dodge and was thrown away", "Output: Dodge (a dodge cuts the attack short)",
				"The attack ended. Buffered: Jump", "Output: Jump (highest priority left in the buffer)",
				"Pressed: LightAttack, HeavyAttack, Jump, Dodge", "Output:  Dodge, Jump"));
		// Ending the action empties the buffer but doesn't leave the mode.
		EXPECT_EQ(rules.GetMode(), eMode::Attacking);
	}

	TEST_F(Rules, WithDuplicatesADodgeThrowsAwayOnlyTheOlderOfTwoLightAttacks)
	{
		Load({ .capacity = 4, .areDuplicatesAllowed = true });
		rules.SetMode(eMode::Attacking);
		J();
		J();
		// The dodge takes one LightAttack out, not both: [LightAttack, LightAttack] becomes
		// [LightAttack], and EndAction then outputs the one that is left.
		L();
		rules.EndAction();
		EXPECT_THAT(TakeLogLines(),
			ElementsAre(ModeAttacking, "LightAttack waits for the attack to end (buffered: LightAttack)",
				"LightAttack waits for the attack to end (buffered: LightAttack, LightAttack)",
				"LightAttack was pressed before the dodge and was thrown away", "Output: Dodge (a dodge cuts the attack short)",
				"The attack ended. Buffered: LightAttack", "Output: LightAttack (highest priority left in the buffer)",
				"Pressed: LightAttack, LightAttack, Dodge", "Output:  Dodge, LightAttack"));
	}

	TEST_F(Rules, EnterInTheStepRunModeEmptiesTheBufferByPriorityThenByAge)
	{
		Load();
		rules.SetMode(eMode::Free);
		// In Free there is no action to end, so this call logs nothing, not even the history
		// lines.
		rules.EndAction();
		EXPECT_THAT(TakeLogLines(), ElementsAre(ModeFree));

		rules.SetMode(eMode::Attacking);
		rules.EndAction();
		// Outside Free the three lines come even when there was nothing to output.
		EXPECT_THAT(TakeLogLines(), ElementsAre(ModeAttacking, "The attack ended. Buffered: nothing", "Pressed: nothing", "Output:  nothing"));

		// Jump and LightAttack rank equal, so the older comes first; HeavyAttack ranks above both
		rules.SetMode(eMode::InTheAir);
		Space();
		J();
		K();
		TakeLogLines();
		// One call outputs the whole buffer in the step run mode: HeavyAttack with priority 2,
		// then Jump and LightAttack, both with priority 1, in the order in which they were
		// pressed.
		rules.EndAction();
		EXPECT_THAT(TakeLogLines(),
			ElementsAre("Landed. Buffered: Jump, LightAttack, HeavyAttack", "Output: HeavyAttack (highest priority left in the buffer)",
				"Output: Jump (highest priority left in the buffer)", "Output: LightAttack (highest priority left in the buffer)",
				"Pressed: Jump, LightAttack, HeavyAttack", "Output:  HeavyAttack, Jump, LightAttack"));
		// Still in the air: the next press waits again, and the step run mode never starts a timer
		J();
		EXPECT_THAT(TakeLogLines(), ElementsAre("LightAttack waits for the landing (buffered: LightAttack)"));
		EXPECT_EQ(rules.GetMode(), eMode::InTheAir);
		// A negative time left means that no action is being timed.
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);
	}

	TEST_F(Rules, PressesExpireAfterTheirWindowOnlyWhileExpiryIsOn)
	{
		// The windows are zero, three steps and exactly one step long. Dodge keeps its 5 s, so it
		// stays behind as the press that doesn't expire.
		Load({ .areDuplicatesAllowed = true, .lightWindow = 0.0f, .heavyWindow = 0.2f, .jumpWindow = cRules::StepPeriod });
		rules.SetMode(eMode::InTheAir);
		J();
		// With expiry off even a window of 0 lets the press wait through 20 steps.
		Steps(20);
		EXPECT_THAT(TakeLogLines(), ElementsAre(ModeInTheAir, "LightAttack waits for the landing (buffered: LightAttack)"));

		rules.ToggleExpiry();
		TakeLogLines();
		// Window 0: gone in the first step. The scan goes on behind a removed press.
		J();
		L();
		J();
		TakeLogLines();
		std::vector<std::string> lines;
		// The first J is still waiting, so the buffer is [LightAttack, LightAttack, Dodge,
		// LightAttack]. All three LightAttacks go in one step and share one log line, and the last
		// of them is found behind Dodge.
		EXPECT_EQ(StepsUntilLogged(lines), 1);
		EXPECT_THAT(lines, ElementsAre("3 press(es) expired before they could be used (still buffered: Dodge)"));

		// Window 0.2: gone in the third step
		K();
		TakeLogLines();
		// Three steps summed in float come out just above 0.2f. Were the sum equal to the window,
		// the press would wait for a fourth step.
		EXPECT_EQ(StepsUntilLogged(lines), 3);
		EXPECT_THAT(lines, ElementsAre("1 press(es) expired before they could be used (still buffered: Dodge)"));

		// Only an age strictly greater than the window expires: one step's age equals this window
		Space();
		TakeLogLines();
		// After one step the age equals the window and the press stays; the second step takes it
		// past the window.
		EXPECT_EQ(StepsUntilLogged(lines), 2);
		EXPECT_THAT(lines, ElementsAre("1 press(es) expired before they could be used (still buffered: Dodge)"));

		// Switched off after two steps, the age stands still, and goes on from there when switched on
		K();
		Steps(2);
		rules.ToggleExpiry();
		// Dodge still waits at position 0, so HeavyAttack is at position 1.
		const float ageWhenStopped = rules.GetInputBuffer().GetBufferedPresses()[1].age;
		Steps(30);
		EXPECT_EQ(rules.GetInputBuffer().GetBufferedPresses()[1].age, ageWhenStopped);
		rules.ToggleExpiry();
		// This is the third step that counts for HeavyAttack, after the two before the switch. The
		// 30 steps in between added nothing, so it expires here, as it did above.
		Steps(1);
		EXPECT_THAT(TakeLogLines(), ElementsAre("HeavyAttack waits for the landing (buffered: Dodge, HeavyAttack)", ExpiryOff, ExpiryOn,
			"1 press(es) expired before they could be used (still buffered: Dodge)"));
	}

	// With the shipped table the ages of 1/15 s steps, summed in float, land exactly on the LightAttack
	// window (0.8 s) after 12 steps and on the HeavyAttack window (1.0 s) after 15. A press is dropped
	// only when its age is greater than its window, so it waits through that step and expires in the
	// next. Arithmetic in a wider type than float compares an unrounded sum and drops it one step early.
	TEST_F(Rules, WithTheShippedWindowsAPressWhoseAgeEqualsItsWindowExpiresOneStepLater)
	{
		// Uses the table from the source tree instead of Load, because the exact sums of the
		// shipped windows are the point of this session.
		ASSERT_TRUE(rules.LoadInputTable(QUELLON_SOURCE_DIR "/data/InputBuffers/combat.inputbuffer").IsSuccess());
		rules.SetMode(eMode::Attacking);
		rules.ToggleExpiry();
		struct sCase
		{
			void (Rules::*press)();
			// The position in the loaded table, used to look up the window that the row relies on.
			std::uint8_t input;
			float window;
			int stepsWaiting;
			const char* waiting;
		};
		const sCase cases[] = {
			{ &Rules::J, rules.GetInput(cRules::eRole::LightAttack), 0.8f, 12, "LightAttack waits for the attack to end (buffered: LightAttack)" },
			{ &Rules::K, rules.GetInput(cRules::eRole::HeavyAttack), 1.0f, 15, "HeavyAttack waits for the attack to end (buffered: HeavyAttack)" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.waiting);
			// Ties the row to the data: 0.8 × 15 = 12 steps and 1.0 × 15 = 15 steps. If a window
			// in the shipped table changes, the test stops here and not at a step count that is
			// hard to explain.
			ASSERT_EQ(rules.GetInputBuffer().GetInputDefinition(testCase.input).bufferWindow, testCase.window);
			TakeLogLines();
			(this->*testCase.press)();
			Steps(testCase.stepsWaiting);
			// Just the line of the press itself: no expiry yet, although the age has reached the
			// window.
			EXPECT_THAT(TakeLogLines(), ElementsAre(testCase.waiting));
			ASSERT_EQ(rules.GetInputBuffer().GetBufferedPressCount(), 1u);
			// Exact equality is meant. A sum slightly below the window would wait through this
			// step too, and the row would then no longer test the case of equal values.
			EXPECT_EQ(rules.GetInputBuffer().GetBufferedPresses()[0].age, testCase.window);
			Steps(1);
			EXPECT_THAT(TakeLogLines(), ElementsAre("1 press(es) expired before they could be used (still buffered: nothing)"));
			EXPECT_EQ(rules.GetInputBuffer().GetBufferedPressCount(), 0u);
		}
	}

	TEST_F(Rules, ExpiryRunsBeforeTheActionTimeSoAPressRunningOutAtTheLandingIsNeverOutput)
	{
		// 0.44 × 15 = 6.6, so the press runs out in the seventh step, which is also the step of
		// the landing. If the action time were handled first, Jump would be output instead of
		// expiring.
		Load({ .jumpWindow = 0.44f });
		// Switching to LIVE also turns expiry on, so the session needs no ToggleExpiry. It has to
		// come before the press, because changing the run mode empties the buffer.
		rules.ToggleRunMode();
		rules.SetMode(eMode::InTheAir);
		Space();
		TakeLogLines();
		std::vector<std::string> lines;
		EXPECT_EQ(StepsUntilLogged(lines), 7);
		EXPECT_THAT(lines, ElementsAre("1 press(es) expired before they could be used (still buffered: nothing)", FreeAgain));
	}

	TEST_F(Rules, LiveInTheAirLandsAfterSevenStepsAndThenOutputsOnePressPerActionEnd)
	{
		Load();
		rules.ToggleRunMode();
		rules.SetMode(eMode::InTheAir);
		// Entering the mode starts no time. The first press that has to wait does, so the seven
		// steps count from here.
		J();
		Steps(3);
		// A second press does not restart the time to the landing
		K();
		EXPECT_THAT(TakeLogLines(), ElementsAre(RunModeLive, ModeInTheAir, "LightAttack waits for the landing (buffered: LightAttack)",
			"HeavyAttack waits for the landing (buffered: LightAttack, HeavyAttack)"));

		std::vector<std::string> lines;
		// 3 + 4 = 7 steps since the first press. Had HeavyAttack restarted the time, this would be
		// 7.
		EXPECT_EQ(StepsUntilLogged(lines), 4);
		EXPECT_THAT(lines, ElementsAre("Output: HeavyAttack (the previous action ended)"));
		// HeavyAttack came out first by priority and started a time of its own (0.7, so 11 steps).
		// LightAttack has to wait for that time to end, since an action end brings out one press
		// and not the whole buffer.
		EXPECT_EQ(StepsUntilLogged(lines), 11);
		EXPECT_THAT(lines, ElementsAre("Output: LightAttack (the previous action ended)"));
		EXPECT_EQ(StepsUntilLogged(lines), 6);
		EXPECT_THAT(lines, ElementsAre(FreeAgain));
		// With the buffer empty the last action end started no new time, so further steps do
		// nothing, although the mode is still InTheAir.
		Steps(30);
		EXPECT_THAT(TakeLogLines(), IsEmpty());
		EXPECT_EQ(rules.GetMode(), eMode::InTheAir);
		// The output history follows the order of output, not that of pressing.
		EXPECT_THAT(rules.GetOutputHistory(), ElementsAre(rules.GetInput(cRules::eRole::HeavyAttack), rules.GetInput(cRules::eRole::LightAttack)));
	}

	TEST_F(Rules, EachActionLastsItsDurationInWholeSteps)
	{
		Load();
		rules.ToggleRunMode();
		struct sCase
		{
			void (Rules::*press)();
			const char* output;
			int stepsUntilOutput;    // 0: the press cuts in at once
			// The action ends in the first step that takes its time below zero. For LightAttack
			// 0.35 × 15 = 5.25, so 6 steps; for Dodge 0.45 gives 6.75, so 7; for HeavyAttack 0.7
			// gives 10.5, so 11. For Jump 0.6 gives 9, which doesn't yet bring the time below
			// zero, so 10.
			int stepsOfTheAction;
		};
		// 0.4 for the attack under way; 0.35, 0.45, 0.6 and 0.7 for the outputs
		const sCase cases[]{
			{ &Rules::J, "Output: LightAttack (the previous action ended)", 7, 6 },
			{ &Rules::K, "Output: HeavyAttack (the previous action ended)", 7, 11 },
			{ &Rules::Space, "Output: Jump (the previous action ended)", 7, 10 },
			{ &Rules::L, "Output: Dodge (a dodge cuts the attack short)", 0, 7 },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.output);
			// Setting the mode again clears the buffer, histories and time of the row before. It
			// also logs a line, which is why the output is looked for at the end of lines.
			rules.SetMode(eMode::Attacking);
			(this->*testCase.press)();
			std::vector<std::string> lines = TakeLogLines();
			if (testCase.stepsUntilOutput > 0)
			{
				// This overwrites lines with what the output step logged. The dodge row skips it,
				// because its output already came with the press and is in the lines taken above.
				EXPECT_EQ(StepsUntilLogged(lines), testCase.stepsUntilOutput);
			}
			EXPECT_EQ(lines.back(), testCase.output);
			EXPECT_EQ(StepsUntilLogged(lines), testCase.stepsOfTheAction);
			EXPECT_THAT(lines, ElementsAre(FreeAgain));
		}
	}

	TEST_F(Rules, InTheLiveRunModeADodgeRestartsTheTimeAndEnterCutsARunningAction)
	{
		Load();
		rules.ToggleRunMode();
		rules.SetMode(eMode::Attacking);
		// Enter with no action running does nothing
		rules.CutAction();
		// Had CutAction set the time left to 0 with no action running, the first of these steps
		// would take it below zero and log an action end.
		Steps(10);
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);
		EXPECT_THAT(TakeLogLines(), ElementsAre(RunModeLive, ModeAttacking));

		J();
		// Five steps use about 0.33 of the attack's 0.4. Without the restart the action would end
		// in the second step after the dodge and not in the seventh.
		Steps(5);
		// The dodge's 0.45 replaces what is left of the attack
		L();
		EXPECT_THAT(TakeLogLines(), ElementsAre("LightAttack waits for the attack to end (buffered: LightAttack)",
			"LightAttack was pressed before the dodge and was thrown away", "Output: Dodge (a dodge cuts the attack short)"));
		std::vector<std::string> lines;
		EXPECT_EQ(StepsUntilLogged(lines), 7);
		EXPECT_THAT(lines, ElementsAre(FreeAgain));

		// A time that reaches exactly 0 still runs; it ends at the first step after which it is negative
		J();
		// 0.4f minus 0.4f is exactly 0, so the action still runs after this one long step and
		// LightAttack keeps waiting.
		rules.StepRules(0.4f);
		EXPECT_THAT(TakeLogLines(), ElementsAre("LightAttack waits for the attack to end (buffered: LightAttack)"));
		EXPECT_EQ(StepsUntilLogged(lines), 1);
		EXPECT_THAT(lines, ElementsAre("Output: LightAttack (the previous action ended)"));
		// Runs LightAttack's own 0.35 to its end, so that no action is under way when HeavyAttack
		// is pressed next.
		EXPECT_EQ(StepsUntilLogged(lines), 6);

		K();
		Steps(2);
		// The cut logs nothing and outputs nothing itself. It sets the time left to 0, and the
		// next step takes that below zero and ends the action.
		rules.CutAction();
		EXPECT_EQ(StepsUntilLogged(lines), 1);
		// The waiting line is here because the log wasn't taken after the press.
		EXPECT_THAT(lines, ElementsAre("HeavyAttack waits for the attack to end (buffered: HeavyAttack)", "Output: HeavyAttack (the previous action ended)"));
		// This cuts the time that HeavyAttack's output started, so it ends after one step instead
		// of 11.
		rules.CutAction();
		EXPECT_EQ(StepsUntilLogged(lines), 1);
		EXPECT_THAT(lines, ElementsAre(FreeAgain));

		// A second waiting press does not restart the attack under way
		J();
		Steps(3);
		Space();
		TakeLogLines();
		// 3 + 4 = 7 steps from the first press. LightAttack and Jump rank equal, so the older
		// LightAttack comes out.
		EXPECT_EQ(StepsUntilLogged(lines), 4);
		EXPECT_THAT(lines, ElementsAre("Output: LightAttack (the previous action ended)"));
	}

	TEST_F(Rules, ModeClearAndRunModeResetTheBufferHistoriesAndTimer)
	{
		Load();
		rules.ToggleRunMode();
		rules.SetMode(eMode::Attacking);
		J();
		K();
		// 2 again while Attacking still starts over
		rules.SetMode(eMode::Attacking);
		EXPECT_EQ(Waiting(), "nothing");
		EXPECT_THAT(rules.GetPressedHistory(), IsEmpty());
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);

		// The dodge is output at once and starts its time, and Jump waits. Clear therefore has a
		// buffer, both histories and a running time to reset.
		L();
		Space();
		rules.Clear();
		EXPECT_EQ(Waiting(), "nothing");
		EXPECT_THAT(rules.GetPressedHistory(), IsEmpty());
		EXPECT_THAT(rules.GetOutputHistory(), IsEmpty());
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);
		// Clear leaves the mode, the run mode and expiry as they were.
		EXPECT_EQ(rules.GetMode(), eMode::Attacking);
		EXPECT_TRUE(rules.IsLiveRunMode());
		EXPECT_TRUE(rules.IsExpiryOn());

		J();
		rules.ToggleRunMode();
		EXPECT_EQ(Waiting(), "nothing");
		EXPECT_THAT(rules.GetPressedHistory(), IsEmpty());
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);
		EXPECT_EQ(rules.GetMode(), eMode::Attacking);
		// 20 steps are about 1.3 s, well past the 0.4 of the attack that the last press started,
		// so a time that survived the change of run mode would have run out.
		Steps(20);
		// The log of the whole session. The presses that were dropped by the mode change, Clear
		// and the run mode have no line of their own.
		EXPECT_THAT(TakeLogLines(),
			ElementsAre(RunModeLive, ModeAttacking, "LightAttack waits for the attack to end (buffered: LightAttack)",
				"HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)", ModeAttacking,
				"Output: Dodge (a dodge cuts the attack short)", "Jump waits for the attack to end (buffered: Jump)", "Cleared",
				"LightAttack waits for the attack to end (buffered: LightAttack)", RunModeStep));
	}

	TEST_F(Rules, TheRunModeSetsExpiryWhateverEDidBefore)
	{
		Load();
		struct sStep
		{
			void (cRules::*operation)();
			const char* line;
			bool expiryAfter, liveAfter;
		};
		// The rows act on the same object, so each one starts from the state that the row before
		// left, and they can't be reordered. The last row shows STEP turning expiry off while it
		// is on; the fourth shows it staying off after it was switched off in LIVE.
		const sStep steps[]{
			{ &cRules::ToggleExpiry, ExpiryOn, true, false },
			{ &cRules::ToggleRunMode, RunModeLive, true, true },
			{ &cRules::ToggleExpiry, ExpiryOff, false, true },
			{ &cRules::ToggleRunMode, RunModeStep, false, false },
			{ &cRules::ToggleExpiry, ExpiryOn, true, false },
			{ &cRules::ToggleRunMode, RunModeLive, true, true },
			{ &cRules::ToggleRunMode, RunModeStep, false, false },
		};
		for (const auto& step : steps)
		{
			SCOPED_TRACE(step.line);
			(rules.*step.operation)();
			EXPECT_THAT(TakeLogLines(), ElementsAre(step.line));
			EXPECT_EQ(rules.IsExpiryOn(), step.expiryAfter);
			EXPECT_EQ(rules.IsLiveRunMode(), step.liveAfter);
		}
	}
}

namespace quellon::GameTests
{
	namespace
	{
		using testing::ElementsAre;
		using testing::IsEmpty;

		// Drives the same rules through Act, one control key at a time, instead of calling their
		// methods directly.
		class RulesByKey : public cInTemporaryDirectory
		{
		protected:
			void SetUp() override
			{
				// The base comes first, because WriteTable writes into its directory.
				cInTemporaryDirectory::SetUp();
				WriteTable("rules.inputbuffer", 5, { { "LightAttack", 5.0f, 1 }, { "HeavyAttack", 5.0f, 2 }, { "Dodge", 5.0f, 3 }, { "Jump", 5.0f, 1 } });
				ASSERT_TRUE(rules.LoadInputTable("rules.inputbuffer").IsSuccess());
			}

			// Writes the file and nothing more; a table takes effect when LoadInputTable or Reload
			// reads it. Duplicates are off in each table made here.
			void WriteTable(const char* i_name, const std::uint8_t i_capacity, const std::vector<sInputSpec>& i_inputs)
			{
				WriteFileBytes(directory / i_name, MakeTableBytes(i_capacity, false, i_inputs));
			}

			// The keys act one after another with no step between them, so no time passes and
			// nothing ages.
			void Keys(std::initializer_list<eControlKey> i_keys)
			{
				for (const auto key : i_keys)
				{
					rules.Act(key);
				}
			}

			cRules rules;
		};
	}

	TEST_F(RulesByKey, EachKeyDoesWhatItsControlDoesAndEnterCutsOnlyInTheLiveRunMode)
	{
		using enum eControlKey;
		// EndOrCut comes in the step run mode here, so it ends the attack and outputs Jump. The
		// second Jump is still waiting when Free is set; the mode change drops it, so no output
		// follows.
		Keys({ Attacking, LightAttack, HeavyAttack, Dodge, Jump, EndOrCut, Clear, InTheAir, Jump, Free, Expiry });
		EXPECT_THAT(TakeLogLines(),
			ElementsAre("Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
				"LightAttack waits for the attack to end (buffered: LightAttack)", "HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)",
				"LightAttack was pressed before the dodge and was thrown away", "HeavyAttack was pressed before the dodge and was thrown away",
				"Output: Dodge (a dodge cuts the attack short)", "Jump waits for the attack to end (buffered: Jump)", "The attack ended. Buffered: Jump",
				"Output: Jump (highest priority left in the buffer)", "Pressed: LightAttack, HeavyAttack, Dodge, Jump", "Output:  Dodge, Jump", "Cleared",
				"Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)", "Jump waits for the landing (buffered: Jump)",
				"Mode: Free. Every press is used right away", "Expiry is now ON (each press is dropped after its buffer window)"));
		EXPECT_EQ(rules.GetMode(), cRules::eMode::Free);

		// Live: Enter cuts the attack under way, so its press comes out at the next step, and logs nothing itself
		Keys({ RunMode, Attacking, HeavyAttack });
		rules.StepRules(cRules::StepPeriod);
		rules.Act(EndOrCut);
		// Exactly 0 and not negative: the action still counts as running, and the next step ends
		// it.
		EXPECT_EQ(rules.GetActionTimeLeft(), 0.0f);
		rules.StepRules(cRules::StepPeriod);
		EXPECT_THAT(TakeLogLines(),
			ElementsAre("Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)",
				"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
				"HeavyAttack waits for the attack to end (buffered: HeavyAttack)", "Output: HeavyAttack (the previous action ended)"));
	}

	// The session reader bounds a session's history text by the same table, so the two must agree
	TEST_F(RulesByKey, AKeyEmptiesTheHistoriesExactlyWhenItsHistoryEffectSaysSo)
	{
		for (const sControlKeyText& key : ControlKeys)
		{
			SCOPED_TRACE(key.name);
			// Setting the mode empties what the row before left, and the press then puts one entry
			// in the history. Each key thus meets the same history, even after a row that switched
			// the run mode or expiry.
			Keys({ eControlKey::Attacking, eControlKey::LightAttack });
			ASSERT_FALSE(rules.GetPressedHistory().empty());
			rules.Act(key.key);
			const bool empties = GetHistoryEffect(key.key).effect == eHistoryEffect::Empties;
			EXPECT_EQ(rules.GetPressedHistory().empty(), empties);
			if (empties)
			{
				// A key that empties the pressed history also empties the output history and the
				// buffer.
				EXPECT_TRUE(rules.GetOutputHistory().empty());
				EXPECT_EQ(rules.GetInputBuffer().GetBufferedPressCount(), 0u);
			}
		}
		TakeLogLines();
	}

	TEST_F(RulesByKey, TheStepCountCountsEveryStepWhateverItsLengthAndNothingResetsIt)
	{
		EXPECT_EQ(rules.GetStepCount(), 0u);
		for (int i = 0; i < 3; ++i)
		{
			rules.StepRules(cRules::StepPeriod);
		}
		// A step of length 0 counts too, which makes 3 + 1 = 4.
		rules.StepRules(0.0f);
		rules.Act(eControlKey::Attacking);
		rules.Act(eControlKey::RunMode);
		rules.Act(eControlKey::Clear);
		ASSERT_TRUE(rules.Reload("rules.inputbuffer").IsSuccess());
		EXPECT_EQ(rules.GetStepCount(), 4u);
	}

	TEST_F(RulesByKey, AReloadThatTheLoaderRefusesLeavesTheRunningTableAndPressesAsTheyWere)
	{
		// The length is given to std::string because without it the text would end at the zero
		// character and the string would be empty.
		const std::vector<std::uint8_t> noInputs = MakeFileBytes(6, 0, 0, {}, std::string("\0", 1));
		WriteFileBytes(directory / "broken.inputbuffer", noInputs);
		struct sCase
		{
			const char* path;
			// How the log line begins. For the missing file the line goes on after the colon, and
			// that rest isn't compared.
			const char* logged;
		};
		const sCase cases[] = {
			{ "missing.inputbuffer", "The input buffer file missing.inputbuffer couldn't be loaded: " },
			{ "broken.inputbuffer", "The input buffer file broken.inputbuffer is 9 bytes and says that it has 0 inputs, which doesn't match" },
		};
		rules.Act(eControlKey::InTheAir);
		rules.Act(eControlKey::HeavyAttack);
		rules.Act(eControlKey::Jump);
		TakeLogLines();
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.path);
			EXPECT_EQ(rules.Reload(testCase.path), ResultCodes::InvalidFile);
			const auto lines = TakeLogLines();
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_TRUE(lines[0].starts_with(testCase.logged)) << lines[0];
			EXPECT_EQ(rules.GetInputBuffer().GetBufferCapacity(), 5);
			// Both presses are still there in their order, after a file that couldn't be opened as
			// well as after one whose contents don't fit.
			EXPECT_EQ(rules.GetInputBuffer().DescribeBufferedPresses(), "HeavyAttack, Jump");
			EXPECT_EQ(rules.GetPressedHistory().size(), 2u);
			EXPECT_EQ(rules.GetInput(cRules::eRole::Jump), 3);
		}
		// The presses aren't just listed but still usable: in the step run mode this outputs them
		// by priority, 2 before 1.
		rules.Act(eControlKey::EndOrCut);
		EXPECT_THAT(TakeLogLines(), testing::Contains("Output:  HeavyAttack, Jump"));
	}

	TEST_F(RulesByKey, AGoodReloadReplacesTheTableClearsLikeAModeChangeAndLogsItsValuesOnce)
	{
		// Reordered inputs, a new capacity and window: the inputs are found again by name
		WriteTable("tuned.inputbuffer", 2, { { "Jump", 1.5f, 0 }, { "Dodge", 0.5f, 3 }, { "HeavyAttack", 1.0f, 2 }, { "LightAttack", 1.2f, -1 } });
		// These keys fill everything that the reload has to clear. LightAttack waits and is thrown
		// away, Dodge is output and starts a time, and HeavyAttack is left waiting, so the buffer,
		// both histories and the time all hold something.
		rules.Act(eControlKey::RunMode);
		rules.Act(eControlKey::Attacking);
		rules.Act(eControlKey::LightAttack);
		rules.Act(eControlKey::Dodge);
		rules.Act(eControlKey::HeavyAttack);
		// Without a running time here, the check for a negative time after the reload would prove
		// nothing.
		ASSERT_GT(rules.GetActionTimeLeft(), 0.0f);
		TakeLogLines();

		ASSERT_TRUE(rules.Reload("tuned.inputbuffer").IsSuccess());
		// The two literals join into one, so this is a single log line. It lists the inputs in the
		// order of the file and not in that of the roles.
		EXPECT_THAT(TakeLogLines(), ElementsAre("Reloaded the input table: capacity 2, duplicates no, Jump window 1.5 priority 0, "
												"Dodge window 0.5 priority 3, HeavyAttack window 1 priority 2, LightAttack window 1.2 priority -1"));
		EXPECT_EQ(rules.GetInputBuffer().GetBufferedPressCount(), 0u);
		EXPECT_THAT(rules.GetPressedHistory(), IsEmpty());
		EXPECT_THAT(rules.GetOutputHistory(), IsEmpty());
		EXPECT_LT(rules.GetActionTimeLeft(), 0.0f);
		// The mode and the run mode stay
		EXPECT_EQ(rules.GetMode(), cRules::eMode::Attacking);
		EXPECT_TRUE(rules.IsLiveRunMode());
		EXPECT_TRUE(rules.IsExpiryOn());
		// LightAttack moved from position 0 to 3 and Jump from 3 to 0. A position kept from before
		// the reload would now mean another input.
		EXPECT_EQ(rules.GetInput(cRules::eRole::LightAttack), 3);
		EXPECT_EQ(rules.GetInput(cRules::eRole::Jump), 0);
		EXPECT_EQ(rules.GetInputBuffer().GetInputDefinition(rules.GetInput(cRules::eRole::LightAttack)).bufferWindow, 1.2f);

		// Two slots now: the third press pushes out the oldest
		rules.Act(eControlKey::LightAttack);
		rules.Act(eControlKey::HeavyAttack);
		rules.Act(eControlKey::Jump);
		EXPECT_EQ(rules.GetInputBuffer().DescribeBufferedPresses(), "HeavyAttack, Jump");
	}

	TEST_F(RulesByKey, AReloadedTableMissingAnInputLogsItLikeTheFirstLoadAndItsKeyDoesNothing)
	{
		WriteTable("three.inputbuffer", 5, { { "LightAttack", 1.0f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.25f, 3 } });
		// A missing input doesn't make the reload fail. It is logged first, and the values of the
		// new table follow.
		ASSERT_TRUE(rules.Reload("three.inputbuffer").IsSuccess());
		EXPECT_THAT(TakeLogLines(), ElementsAre("There is no input named \"Jump\" in the input buffer",
			"Reloaded the input table: capacity 5, duplicates no, LightAttack window 1 priority 1, HeavyAttack window 1 priority 2, Dodge window 0.25 priority 3"));
		// Jump has no input in this table, so the key adds nothing to the log or to the history.
		rules.Act(eControlKey::Jump);
		EXPECT_THAT(TakeLogLines(), IsEmpty());
		EXPECT_THAT(rules.GetPressedHistory(), IsEmpty());
	}
}

namespace quellon::GameTests
{
	namespace
	{
		// Keeps its own copy of the buffer from nothing but the press-fate events, and the outputs
		// and expiries that they tell of
		class cBufferMirror final : public iPressFateListener
		{
		public:
			// The reference serves to look up input names. The mirror doesn't read the buffer's
			// presses through it, or comparing the two would prove nothing.
			explicit cBufferMirror(const cRules& i_rules) : rules(i_rules) {}

			// A new press joins at the end, so the copy keeps the order from oldest to newest.
			void OnPressBuffered(const std::uint8_t i_input) override { inputs.push_back(i_input); }

			// The position counts in the buffer as it is just before this removal. When several
			// presses leave together, each event must therefore allow for the removals told before
			// it.
			void OnPressRemoved(const std::size_t i_position, const ePressFate i_fate, const char* i_detail) override
			{
				// Erasing past the end would be undefined behaviour, so a wrong position is
				// recorded as a test failure and the copy stays as it was.
				if (i_position >= inputs.size())
				{
					ADD_FAILURE() << "a removal at " << i_position << " of a buffer of " << inputs.size();
					return;
				}
				if (i_fate == ePressFate::Output)
				{
					// The name is looked up during the event, while the press's own table is
					// loaded. After a reload the same number can mean another input: 0 is
					// LightAttack in rules.inputbuffer and Jump in duplicates.inputbuffer.
					outputs.emplace_back(rules.GetInputBuffer().GetInputName(inputs[i_position]));
				}
				expiredCount += (i_fate == ePressFate::Expired) ? 1 : 0;
				// The pair holds a std::string, so the detail is copied and its pointer isn't
				// needed after the call.
				fates.emplace_back(static_cast<int>(i_fate), i_detail);
				inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(i_position));
			}

			const cRules& rules;
			std::vector<std::uint8_t> inputs;
			std::vector<std::string> outputs;
			unsigned expiredCount = 0;
			std::vector<std::pair<int, std::string>> fates;
		};
	}

	// Every way that a press leaves the buffer is told: a long run of keys, steps and reloads in a
	// fixed pseudo-random order, with the copy made from the events checked against the buffer after
	// each one
	TEST_F(RulesByKey, ThePressFateEventsTellOfEveryPressThatEntersAndLeavesTheBuffer)
	{
		// Two slots and windows between 0.2 and 1.0 make presses get pushed out and expire within
		// a few steps, which the 5 s windows of the first table would seldom allow.
		WriteTable("small.inputbuffer", 2, { { "LightAttack", 0.3f, 1 }, { "HeavyAttack", 0.5f, 2 }, { "Dodge", 0.2f, 3 }, { "Jump", 1.0f, 0 } });
		WriteFileBytes(directory / "duplicates.inputbuffer",
			MakeTableBytes(3, true, { { "Jump", 0.6f, 1 }, { "Dodge", 0.4f, 3 }, { "LightAttack", 0.7f, 2 }, { "HeavyAttack", 0.9f, 2 } }));
		cBufferMirror mirror(rules);
		// Set before the first press, so the copy and the buffer both start empty.
		rules.SetPressFateListener(&mirror);
		const auto bufferInputs = [&] {
			std::vector<std::uint8_t> inputs;
			for (const auto& press : rules.GetInputBuffer().GetBufferedPresses())
			{
				inputs.push_back(press.input);
			}
			return inputs;
		};
		// Reads the outputs and the expiry counts back from the log, as a second account to hold
		// against the events.
		const auto outputsLogged = [](const std::vector<std::string>& i_lines, std::vector<std::string>& io_names, unsigned& io_expired) {
			for (const auto& line : i_lines)
			{
				// Two spaces after the colon mark the history line, which repeats earlier outputs
				// and would count them twice.
				if (line.starts_with("Output: ") && !line.starts_with("Output:  "))
				{
					// "Output: " is 8 characters long and the name ends before " (". In "Output:
					// Jump (the player is free)" that is found at 12, so 12 - 8 = 4 characters are
					// taken.
					io_names.push_back(line.substr(8, line.find(" (") - 8));
				}
				unsigned count = 0;
				// A result of 1 means that the line starts with a number, so "3 press(es) expired
				// ..." adds 3. A line that starts with a word gives 0.
				if (std::sscanf(line.c_str(), "%u press(es) expired", &count) == 1)
				{
					io_expired += count;
				}
			}
		};
		// The order matters: the four presses must stay at positions 3 to 6, where the loop below
		// picks them with 3 + random() % 4.
		constexpr eControlKey keys[] = { eControlKey::Free, eControlKey::Attacking, eControlKey::InTheAir, eControlKey::LightAttack,
			eControlKey::HeavyAttack, eControlKey::Dodge, eControlKey::Jump, eControlKey::EndOrCut, eControlKey::Clear, eControlKey::Expiry,
			eControlKey::RunMode };
		// The missing file has to stay last, because the plain load below picks from the first
		// three.
		constexpr const char* tables[] = { "rules.inputbuffer", "small.inputbuffer", "duplicates.inputbuffer", "missing.inputbuffer" };
		// The standard fixes the sequence of mt19937 for a given seed, and % is used instead of a
		// distribution, whose results may differ between libraries. Adding or removing a draw
		// changes the rest of the run.
		std::mt19937 random(26);
		std::vector<std::string> loggedOutputs;
		unsigned loggedExpired = 0;
		std::set<int> fatesSeen;
		for (int i = 0; i < 4000; ++i)
		{
			// Of 40 values, 22 press an input, 8 step, 8 act with one of the 11 keys, 1 reloads
			// and 1 loads a table directly.
			const auto choice = random() % 40;
			if (choice < 22)
			{
				// The presses most, so that the buffer fills
				rules.Act(keys[3 + random() % 4]);
			}
			else if (choice < 30)
			{
				rules.StepRules(cRules::StepPeriod);
			}
			else if (choice < 38)
			{
				rules.Act(keys[random() % std::size(keys)]);
			}
			else if (choice == 38)
			{
				// The result is dropped on purpose, since the missing file makes some of these
				// reloads fail.
				static_cast<void>(rules.Reload(tables[random() % std::size(tables)]));
			}
			else
			{
				static_cast<void>(rules.LoadInputTable(tables[random() % 3]));
			}
			// Stops at the first difference, because after it the copy would stay wrong and each
			// later round would fail too.
			ASSERT_EQ(mirror.inputs, bufferInputs()) << "after action " << i;
			outputsLogged(TakeLogLines(), loggedOutputs, loggedExpired);
		}
		// Compares names and order over the whole run, so an output that is told but not logged,
		// or logged but not told, shows up here.
		EXPECT_EQ(mirror.outputs, loggedOutputs);
		EXPECT_EQ(mirror.expiredCount, loggedExpired);
		for (const auto& [fate, detail] : mirror.fates)
		{
			fatesSeen.insert(fate);
		}
		// Guards the run itself: a fate that didn't occur would have gone untested above. A change
		// to the seed, the tables or the shares of the actions can make one disappear.
		EXPECT_EQ(fatesSeen.size(), 6u) << "every fate but waiting happened in the run";
	}

	// Each format of the rules, filled in, is a rule line; with a fixed end changed it is none
	TEST(RuleLines, EveryFormatFilledInIsOneAndWithAFixedEndChangedIsNot)
	{
		for (const std::string_view format : RuleLineFormats::All)
		{
			std::string line;
			for (std::size_t i = 0; i < format.size(); ++i)
			{
				if (format[i] == '%')
				{
					// The ++i steps over the letter after the percent sign, so a conversion must
					// be exactly two characters long. The text put in for the others has a space
					// and parentheses, which also occur in the fixed parts of the lines.
					line += (format[++i] == 'u') ? "12" : "Heavy Attack (x)";
				}
				else
				{
					line += format[i];
				}
			}
			EXPECT_TRUE(IsRuleLine(line)) << line;
			// A conversion at an end takes any text there
			const bool isEndFixed[] = { !format.starts_with('%'), format[format.size() - 2] != '%' };
			// As an index false is 0, the front, and true is 1, the back, matching the order of
			// isEndFixed.
			for (const bool isLast : { false, true })
			{
				if (isEndFixed[isLast])
				{
					// A fresh copy for each end, so that exactly one character differs from a line
					// that was accepted.
					std::string changed = line;
					(isLast ? changed.back() : changed.front()) = '#';
					EXPECT_FALSE(IsRuleLine(changed)) << changed;
				}
			}
		}
	}
}

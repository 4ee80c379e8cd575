// The board refresh and the teapot's playback, driven through the game's own operations on the
// display-less backend (no meshes are loaded here; what is drawn is checked on a real context)

#include "Engine/Platform/Test/TestPlatform.h"
#include "Game/cPelkoGame.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace quellon::SceneTests
{
	namespace
	{
		using GameTests::sInputSpec;
		using testing::ElementsAre;

		// Reaches the slots that the application loop calls
		class cDrivenGame : public cPelkoGame
		{
		public:
			// A loop iteration with no key down: the status line, then the board refresh
			void Refresh() { UpdateFromInput(); }
			// A frame at this point of the running clock
			void Frame(const float i_clock) { SubmitRenderData(i_clock, 0.0f); }
		};

		// The comparison allows only a few float steps of rounding, so expected values are best
		// written with the same float arithmetic, as in j - 2.2f. A wrong axis does not stop the
		// check of the others.
		void ExpectAt(const sRenderObject& i_object, const float i_x, const float i_y, const float i_z)
		{
			EXPECT_FLOAT_EQ(i_object.body.position.x, i_x);
			EXPECT_FLOAT_EQ(i_object.body.position.y, i_y);
			EXPECT_FLOAT_EQ(i_object.body.position.z, i_z);
		}

		// GoogleTest builds a new fixture for each test, so no test sees another's game. Within a
		// test the cases of a loop share one game, and whatever a case leaves switched must be put
		// back.
		class Board : public GameTests::cInTemporaryDirectory
		{
		protected:
			void SetUp() override
			{
				cInTemporaryDirectory::SetUp();
				Platform::Test::Reset();
			}
			void TearDown() override
			{
				Platform::Test::Reset();
				cInTemporaryDirectory::TearDown();
			}

			// Priorities: Dodge 3 > HeavyAttack 2 > LightAttack 1 = Jump 1
			void LoadTable(const std::uint8_t i_capacity, const bool i_areDuplicatesAllowed, const float i_lightWindow = 5.0f)
			{
				GameTests::WriteFileBytes(directory / "board.inputbuffer",
					GameTests::MakeTableBytes(i_capacity, i_areDuplicatesAllowed,
						{ { "LightAttack", i_lightWindow, 1 }, { "HeavyAttack", 5.0f, 2 }, { "Dodge", 5.0f, 3 }, { "Jump", 5.0f, 1 } }));
				ASSERT_TRUE(game.LoadInputTable("board.inputbuffer").IsSuccess());
				// The lines logged by loading are thrown away, so a test reads only what its own
				// steps log.
				TakeLogLines();
			}

			// Taking the log empties it, so each call gives the teapot lines since the last one.
			// Other lines taken on the way are lost.
			std::vector<std::string> TeapotLines()
			{
				std::vector<std::string> lines;
				for (const auto& line : TakeLogLines())
				{
					if (line.starts_with("Teapot plays: "))
					{
						lines.push_back(line);
					}
				}
				return lines;
			}

			cDrivenGame game;
			// Members are initialized in the order of their declaration, so game has to stay above
			// the reference taken from it.
			const cBoard& board = game.GetBoard();
		};

		TEST_F(Board, SlotsFollowTheCapacityUpToEight)
		{
			// The slots shown are the smaller of the capacity and 8, and the presses shown are
			// also limited by what the buffer holds. With capacity 3, five presses show 3; with
			// capacity 20, eleven presses wait but 8 are shown.
			struct sCase
			{
				std::uint8_t capacity;
				std::uint32_t presses;
				std::uint32_t shownSlots, shownWaiting;
			};
			for (const sCase& c : { sCase{ 3, 2, 3, 2 }, sCase{ 3, 5, 3, 3 }, sCase{ 8, 8, 8, 8 }, sCase{ 20, 11, 8, 8 } })
			{
				SCOPED_TRACE(testing::Message() << "capacity " << int(c.capacity) << ", presses " << c.presses);
				// Duplicates are allowed because the case fills the buffer with one input, Jump.
				LoadTable(c.capacity, true);
				// In this mode presses wait in the buffer instead of coming straight out, which
				// the slots need to have something to show.
				game.GetRules().SetMode(cPelkoGame::eMode::Attacking);
				for (std::uint32_t i = 0; i < c.presses; ++i)
				{
					game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
				}
				game.Refresh();
				EXPECT_EQ(board.GetShownSlotCount(), c.shownSlots);
				EXPECT_EQ(board.GetShownWaitingPressCount(), c.shownWaiting);
				for (std::uint32_t j = 0; j < c.shownSlots; ++j)
				{
					// The slots are 1 apart from x = -2.2, so the eighth is at 4.8. An icon shares
					// its frame's x and y and differs only in z.
					ExpectAt(board.GetSlotFrame(j), static_cast<float>(j) - 2.2f, 0.9f, -0.4f);
				}
				for (std::uint32_t j = 0; j < c.shownWaiting; ++j)
				{
					ExpectAt(board.GetSlotIcon(j), static_cast<float>(j) - 2.2f, 0.9f, 0.0f);
				}
			}
		}

		TEST_F(Board, WaitingPressesSinkAsTheirWindowsRunOut)
		{
			struct sCase
			{
				const char* name;
				float window;
				std::function<void(cPelkoGame&)> steps;
				float y;
			};
			// The icon sinks from 0.9 by 0.4 times the used share of its window: 0.2 s of 0.4 s
			// gives 0.7, and all of it gives 0.5. At exactly the whole window the press is still
			// waiting. A window of 0 has no share to work out, and the icon stays at the top.
			const sCase cases[] = {
				{ "just pressed", 0.4f, [](cPelkoGame&) {}, 0.9f },
				{ "half the window", 0.4f, [](cPelkoGame& g) { g.GetRules().StepRules(0.1f); g.GetRules().StepRules(0.1f); }, 0.7f },
				{ "the whole window", 0.4f, [](cPelkoGame& g) { g.GetRules().StepRules(0.2f); g.GetRules().StepRules(0.2f); }, 0.5f },
				// The age stays, but with expiry off nothing sinks
				{ "expiry switched off after half", 0.4f, [](cPelkoGame& g) { g.GetRules().StepRules(0.1f); g.GetRules().StepRules(0.1f); g.GetRules().ToggleExpiry(); }, 0.9f },
				{ "a window of 0", 0.0f, [](cPelkoGame&) {}, 0.9f },
			};
			for (const sCase& c : cases)
			{
				SCOPED_TRACE(c.name);
				LoadTable(5, false, c.window);
				game.GetRules().SetMode(cPelkoGame::eMode::Attacking);
				// Expiry can only be toggled, so its state is asked first; a blind toggle could
				// switch it off.
				if (!game.GetRules().IsExpiryOn())
				{
					game.GetRules().ToggleExpiry();
				}
				// The heavy attack takes the first slot and keeps its 5 s window. The light
				// attack, whose window the case sets, is in the second slot, at x = -1.2.
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::HeavyAttack));
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::LightAttack));
				c.steps(game);
				game.Refresh();
				ASSERT_EQ(board.GetShownWaitingPressCount(), 2u);
				ExpectAt(board.GetSlotIcon(1), -1.2f, c.y, 0.0f);
				if (game.GetRules().IsExpiryOn())
				{
					game.GetRules().ToggleExpiry();
				}
			}
		}

		TEST_F(Board, ThePriorityMarkerStandsOverThePressThatComesOutNext)
		{
			// The capacity of 20 leaves room for presses beyond the eighth slot, and duplicates
			// let the same input wait more than once.
			LoadTable(20, true);
			game.GetRules().SetMode(cPelkoGame::eMode::Attacking);
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::LightAttack));
			game.Refresh();
			ASSERT_TRUE(board.IsPriorityMarkerShown());
			ExpectAt(board.GetPriorityMarker(), -2.2f, 1.32f, 0.0f);

			// Two presses of the higher input: the older one comes out first
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::HeavyAttack));
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::HeavyAttack));
			game.Refresh();
			ASSERT_TRUE(board.IsPriorityMarkerShown());
			// The buffer now holds light, heavy, jump, heavy in the order pressed. Both heavies
			// have the highest priority, and the older one is in the second slot: -2.2 + 1 = -1.2.
			ExpectAt(board.GetPriorityMarker(), -1.2f, 1.32f, 0.0f);

			// Once they are out, the marker goes to the oldest of the equal-priority light and jump
			game.GetRules().EndAction();
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::LightAttack));
			game.Refresh();
			ASSERT_TRUE(board.IsPriorityMarkerShown());
			// Light and jump both have priority 1, so age alone decides, and the oldest press is
			// in the first slot.
			ExpectAt(board.GetPriorityMarker(), -2.2f, 1.32f, 0.0f);

			// A highest-priority press waiting beyond the eighth slot has no marker
			game.GetRules().Clear();
			for (int i = 0; i < 8; ++i)
			{
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
			}
			// The eight jumps fill the slots shown, so the dodge is ninth. It comes out next, but
			// the marker must not move to a visible press of lower priority instead.
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Dodge));
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::HeavyAttack));
			game.Refresh();
			EXPECT_EQ(board.GetShownWaitingPressCount(), 8u);
			EXPECT_FALSE(board.IsPriorityMarkerShown());

			// An empty buffer has no marker either
			game.GetRules().Clear();
			game.Refresh();
			EXPECT_FALSE(board.IsPriorityMarkerShown());
			EXPECT_EQ(board.GetShownWaitingPressCount(), 0u);
		}

		TEST_F(Board, RowsShowTheLatestSixPressesAndOutputs)
		{
			// No mode is set here, and in the mode a new game starts in presses come straight out:
			// four presses give four outputs.
			LoadTable(5, false);
			for (int i = 0; i < 4; ++i)
			{
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::LightAttack));
			}
			game.Refresh();
			EXPECT_EQ(board.GetShownPressedCount(), 4u);
			EXPECT_EQ(board.GetShownOutputCount(), 4u);
			for (int i = 0; i < 5; ++i)
			{
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
			}
			game.Refresh();
			// Nine presses have been made, so the first three have left the row.
			EXPECT_EQ(board.GetShownPressedCount(), 6u);
			EXPECT_EQ(board.GetShownOutputCount(), 6u);
			for (std::uint32_t k = 0; k < 6; ++k)
			{
				ExpectAt(board.GetPressedRowEntry(k), static_cast<float>(k) - 2.2f, 2.2f, 0.0f);
				ExpectAt(board.GetOutputRowEntry(k), static_cast<float>(k) - 2.2f, -0.4f, 0.0f);
			}

			// Changing the mode empties both rows, but the slots stay, since they follow the
			// table's capacity.
			game.GetRules().SetMode(cPelkoGame::eMode::InTheAir);
			game.Refresh();
			EXPECT_EQ(board.GetShownPressedCount(), 0u);
			EXPECT_EQ(board.GetShownOutputCount(), 0u);
			EXPECT_EQ(board.GetShownSlotCount(), 5u);
		}

		TEST_F(Board, TheTeapotActsOutEachKindOfOutput)
		{
			LoadTable(5, false);
			// Checked at half of each output's duration, and the heavy attack's wind-up and thrust
			struct sCase
			{
				const char* name;
				cRules::eRole role;
				float seconds;
				float x, y;
			};
			// The teapot rests at (2.95, 0.6), and each expected position is written as an offset
			// from there where it moves along x. The durations are 0.35 s for light, 0.45 s for
			// dodge, 0.6 s for jump and 0.7 s for heavy. The heavy attack's times are shares of
			// its 0.7 s: the thrust at 0.675 is checked after 0.4725 s.
			const sCase cases[] = {
				{ "light attack, half", cRules::eRole::LightAttack, 0.175f, 2.95f + 0.3f, 0.6f },
				{ "dodge, half", cRules::eRole::Dodge, 0.225f, 2.95f - 0.45f, 0.6f },
				{ "jump, half", cRules::eRole::Jump, 0.3f, 2.95f, 1.3f },
				{ "heavy attack, wind-up", cRules::eRole::HeavyAttack, 0.175f * 0.7f, 2.95f - 0.25f, 0.6f },
				{ "heavy attack, turn", cRules::eRole::HeavyAttack, 0.35f * 0.7f, 2.95f, 0.6f },
				{ "heavy attack, thrust", cRules::eRole::HeavyAttack, 0.675f * 0.7f, 2.95f + 0.45f, 0.6f },
			};
			for (const sCase& c : cases)
			{
				SCOPED_TRACE(c.name);
				// The case before left the teapot in the middle of its motion. Clearing must bring
				// it back to rest, or the next offsets would start from the wrong place.
				game.GetRules().Clear();
				game.Frame(0.0f);
				ExpectAt(board.GetTeapot(), 2.95f, 0.6f, 0.0f);
				game.GetRules().Press(game.GetRules().GetInput(c.role));
				game.Refresh();
				// The motion starts at the first frame that finds the output, not at the press, so
				// this frame sets the start to 10.0 and the next one is c.seconds into it.
				game.Frame(10.0f);
				ASSERT_TRUE(board.IsTeapotPlaying());
				game.Frame(10.0f + c.seconds);
				// At a clock of about 10 a float is coarser than the small times added to it,
				// hence a tolerance wider than ExpectAt's.
				EXPECT_NEAR(board.GetTeapot().body.position.x, c.x, 1e-4f);
				EXPECT_NEAR(board.GetTeapot().body.position.y, c.y, 1e-4f);
				EXPECT_TRUE(board.IsPlayMarkerShown());
				// The history was cleared before the press, so this output is the first in its row
				// in every case.
				ExpectAt(board.GetPlayMarker(), -2.2f, 0.02f, 0.0f);
			}
		}

		TEST_F(Board, OutputsArePlayedOneAfterAnother)
		{
			LoadTable(5, false);
			game.GetRules().SetMode(cPelkoGame::eMode::Attacking);
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::LightAttack));
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::HeavyAttack));
			game.GetRules().EndAction();
			game.Refresh();
			// One EndAction lets out all three: heavy first for its priority, then light before
			// jump because it was pressed earlier.
			ASSERT_EQ(game.GetRules().GetOutputHistory().size(), 3u);
			TakeLogLines();

			// Heavy (0.7 s) from 1.0, then light (0.35 s) from 1.7, then jump from 2.05
			game.Frame(1.0f);
			EXPECT_THAT(TeapotLines(), ElementsAre("Teapot plays: HeavyAttack"));
			ExpectAt(board.GetPlayMarker(), -2.2f, 0.02f, 0.0f);
			// Just before the heavy attack ends at 1.0 + 0.7, the next output must not have
			// started.
			game.Frame(1.69f);
			EXPECT_THAT(TeapotLines(), ElementsAre());
			game.Frame(1.7f);
			EXPECT_THAT(TeapotLines(), ElementsAre("Teapot plays: LightAttack"));
			ExpectAt(board.GetPlayMarker(), -1.2f, 0.02f, 0.0f);
			// The light attack ends at 1.7 + 0.35 = 2.05. The frames at 2.04 and 2.06 stand on
			// either side, so rounding at the boundary doesn't matter.
			game.Frame(2.04f);
			EXPECT_THAT(TeapotLines(), ElementsAre());
			game.Frame(2.06f);
			EXPECT_THAT(TeapotLines(), ElementsAre("Teapot plays: Jump"));
			ExpectAt(board.GetPlayMarker(), -0.2f, 0.02f, 0.0f);
			// The jump runs from 2.05 to about 2.65, so it is still playing here and over at 2.7.
			game.Frame(2.6f);
			EXPECT_TRUE(board.IsTeapotPlaying());
			// The jump's 0.6 s are over and nothing is left to play: at rest, no marker, no further line
			game.Frame(2.7f);
			EXPECT_FALSE(board.IsTeapotPlaying());
			EXPECT_FALSE(board.IsPlayMarkerShown());
			ExpectAt(board.GetTeapot(), 2.95f, 0.6f, 0.0f);
			EXPECT_THAT(TeapotLines(), ElementsAre());
		}

		TEST_F(Board, AnOutputScrolledOutOfTheRowHasNoPlayMarker)
		{
			LoadTable(5, false);
			// Seven outputs are one more than the row shows, so output 0 is played without having
			// an entry there.
			for (int i = 0; i < 7; ++i)
			{
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::LightAttack));
			}
			game.Refresh();
			game.Frame(0.0f);
			ASSERT_TRUE(board.IsTeapotPlaying());
			EXPECT_EQ(board.GetTeapotCurrentOutput(), 0u);
			EXPECT_FALSE(board.IsPlayMarkerShown());
			// The second output is the first that the row shows
			game.Frame(0.4f);
			// The light attack lasts 0.35 s, so at 0.4 the teapot is on output 1. That is entry 0
			// of the row, so the marker is at x = -2.2: it follows the place in the row, not the
			// number in the history.
			EXPECT_EQ(board.GetTeapotCurrentOutput(), 1u);
			ASSERT_TRUE(board.IsPlayMarkerShown());
			ExpectAt(board.GetPlayMarker(), -2.2f, 0.02f, 0.0f);
		}

		TEST_F(Board, ResetsStopTheTeapotAtOnce)
		{
			// The mode is already Free when the second case sets it, and the last case reloads the
			// same table. Both must still reset, although nothing in the settings changes.
			const std::pair<const char*, std::function<void(cPelkoGame&)>> resets[] = {
				{ "Backspace", [](cPelkoGame& g) { g.GetRules().Clear(); } },
				{ "mode 1", [](cPelkoGame& g) { g.GetRules().SetMode(cPelkoGame::eMode::Free); } },
				{ "T", [](cPelkoGame& g) { g.GetRules().ToggleRunMode(); } },
				{ "F5", [](cPelkoGame& g) { EXPECT_TRUE(g.GetRules().Reload("board.inputbuffer").IsSuccess()); } },
			};
			for (const auto& [name, reset] : resets)
			{
				SCOPED_TRACE(name);
				LoadTable(5, false);
				game.GetRules().SetMode(cPelkoGame::eMode::Free);
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
				// The second jump is still to be played when the reset comes, so a teapot that
				// only dropped its current motion would go on with this one.
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
				game.Refresh();
				game.Frame(0.0f);
				game.Frame(0.2f);
				ASSERT_GT(board.GetTeapot().body.position.y, 0.6f);
				reset(game);
				game.Refresh();
				// Only 0.25 s of the jump's 0.6 s have passed, so the teapot is at rest because of
				// the reset and not because the jump ended.
				game.Frame(0.25f);
				EXPECT_FALSE(board.IsTeapotPlaying());
				EXPECT_FALSE(board.IsPlayMarkerShown());
				EXPECT_EQ(board.GetTeapotPlayPosition(), 0u);
				ExpectAt(board.GetTeapot(), 2.95f, 0.6f, 0.0f);

				// The next output plays from the start of the new history
				TakeLogLines();
				game.GetRules().SetMode(cPelkoGame::eMode::Free);
				game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Dodge));
				// There is no Refresh after the press: the frame alone finds the new output and
				// starts it.
				game.Frame(0.3f);
				EXPECT_EQ(board.GetTeapotCurrentOutput(), 0u);
				EXPECT_THAT(TeapotLines(), ElementsAre("Teapot plays: Dodge"));
				// The run mode belongs to the game that all cases share, so a case that leaves it
				// live switches it back for the next.
				if (game.GetRules().IsLiveRunMode())
				{
					game.GetRules().ToggleRunMode();
				}
			}
		}

		TEST_F(Board, AReloadedCapacityChangesTheSlotsAtTheNextRefreshAndARefusedOneChangesNothing)
		{
			LoadTable(5, false);
			// The jump has to be waiting, so that the checks can tell a kept buffer from an
			// emptied one.
			game.GetRules().SetMode(cPelkoGame::eMode::Attacking);
			game.GetRules().Press(game.GetRules().GetInput(cRules::eRole::Jump));
			game.Refresh();
			EXPECT_EQ(board.GetShownSlotCount(), 5u);
			EXPECT_EQ(board.GetShownWaitingPressCount(), 1u);

			GameTests::WriteFileBytes(directory / "broken.inputbuffer", { 1, 2, 3 });
			// Three bytes are no table. The refused load must leave the old capacity, the waiting
			// press and the row of presses as they were.
			EXPECT_TRUE(game.GetRules().Reload("broken.inputbuffer").IsFailure());
			game.Refresh();
			EXPECT_EQ(board.GetShownSlotCount(), 5u);
			EXPECT_EQ(board.GetShownWaitingPressCount(), 1u);
			EXPECT_EQ(board.GetShownPressedCount(), 1u);

			GameTests::WriteFileBytes(directory / "tuned.inputbuffer",
				GameTests::MakeTableBytes(7, false, { { "LightAttack", 1.0f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 1.0f, 3 }, { "Jump", 1.0f, 1 } }));
			ASSERT_TRUE(game.GetRules().Reload("tuned.inputbuffer").IsSuccess());
			game.Refresh();
			// The accepted table raises the slots from 5 to 7 and, unlike the refused one, empties
			// the buffer and the row of presses.
			EXPECT_EQ(board.GetShownSlotCount(), 7u);
			EXPECT_EQ(board.GetShownWaitingPressCount(), 0u);
			EXPECT_EQ(board.GetShownPressedCount(), 0u);
		}
	}
}

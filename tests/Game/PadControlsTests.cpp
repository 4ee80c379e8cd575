// Pads in the game: each bound button acts as its key, bindings come from settings.ini, and the
// pad reader's notices become log lines. The pads are the test backend's; the real reader is
// proven in tests/Platform/Guest.
#include "Engine/Application/Settings.h"
#include "Engine/Application/SettingsStrings.h"
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"
#include "Game/PadBindings.h"
#include "Game/Rules/cRules.h"
#include "Game/cPelkoGame.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <fstream>

namespace quellon::GameTests
{
	namespace
	{
		using testing::ElementsAre;
		using Platform::ePadButton;

		// Plays pad buttons through the test backend and checks that the game treats them as the
		// keys they are bound to. A test queues button changes for a connected pad, then calls
		// UpdateFromInput, which turns the changes since the last poll into key actions. The
		// outcome is read from the rules' history of presses, the log, or a recorded session. The
		// backend, the bindings and the settings are global, so the fixture resets them before and
		// after a test. LoadSettings replaces the bindings in between.
		struct sTableKey
		{
			std::int32_t virtualKey;
			eControlKey key;
		};
		// Built from the same list that defines the control keys, so a key added there appears
		// here too. The macro takes the key and its virtual key and ignores the remaining
		// arguments.
		constexpr sTableKey TableKeys[] = {
#define QUELLON_TABLE_KEY(i_key, i_name, i_virtualKey, ...) { Platform::VirtualKeys::i_virtualKey, eControlKey::i_key },
			QUELLON_CONTROL_KEYS(QUELLON_TABLE_KEY)
#undef QUELLON_TABLE_KEY
		};

		// A window procedure is a plain function without an object to hold state, so the count
		// lives here and SetUp sets it back to 0.
		int s_closeMessageCount = 0;
		std::intptr_t CountingProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam, const std::intptr_t i_lParam)
		{
			if (i_message == Platform::Messages::NcCreate)
			{
				// As in Win32, creation goes on only if this message is answered with something
				// other than 0.
				return 1;
			}
			if (i_message == Platform::Messages::Close)
			{
				// Counted and answered here, so the default procedure doesn't get to act on the
				// close.
				++s_closeMessageCount;
				return 0;
			}
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		}

		// Opens the protected parts of the game that the tests drive directly: sessions, the main
		// window and the exit code.
		class cPadGame : public cPelkoGame
		{
		public:
			cResultCode StartRecording(const std::string& i_path)
			{
				options.recordPath = i_path;
				return StartSession(true);
			}
			cResultCode StartReplay(const std::string& i_path)
			{
				options.replayPath = i_path;
				return StartSession(false);
			}
			void EndRecording() { EndSession(); }
			void AttachMainWindow(const Platform::tWindow i_window) { mainWindow = i_window; }
			void SetExitCode(const std::int32_t i_exitCode) { exitCode = i_exitCode; }
			std::int32_t GetExitCode() const { return exitCode; }
		};

		class PadControls : public cInTemporaryDirectory
		{
		protected:
			void SetUp() override
			{
				// Comes first because the table file below is written into the directory that the
				// base class prepares.
				cInTemporaryDirectory::SetUp();
				Platform::Test::Reset();
				Platform::ClearInputTransitions();
				PadBindings::UseDefaults();
				s_closeMessageCount = 0;
				WriteFileBytes(directory / "controls.inputbuffer",
					MakeTableBytes(5, false, { { "LightAttack", 5.0f, 1 }, { "HeavyAttack", 5.0f, 2 }, { "Dodge", 5.0f, 3 }, { "Jump", 5.0f, 1 } }));
				static_cast<void>(game.LoadInputTable("controls.inputbuffer"));
				ASSERT_TRUE(Platform::Test::ConnectPad("Test pad", pad));
				// This poll takes in the notice of the new pad, and the next line drops its log
				// line. Without both, the first comparison in a test would also find the
				// connection.
				game.UpdateFromInput();
				TakeLogLines();
			}
			void TearDown() override
			{
				Platform::Test::Reset();
				Platform::ClearInputTransitions();
				// A test may have loaded other bindings, and these outlive the fixture.
				PadBindings::UseDefaults();
				Settings::ForgetStringGlobals();
				Settings::loadResult = ResultCodes::Unset;
				cInTemporaryDirectory::TearDown();
			}

			// Down and up between two polls, as a short tap is
			void TapPad(const ePadButton i_button)
			{
				// Both changes are queued before the poll. By then the button is up again, so
				// looking at its current state would miss the tap; it counts because the changes
				// themselves are kept.
				Platform::Test::SetPadButton(pad, i_button, true, ++ticks);
				Platform::Test::SetPadButton(pad, i_button, false, ++ticks);
				game.UpdateFromInput();
			}

			void LoadSettings(const char* const i_script)
			{
				// The temporary stream closes the file at the end of this statement, so the script
				// is complete on disk before ProcessFile reads it.
				std::ofstream(directory / "settings.ini") << i_script;
				Settings::loadResult = Settings::ProcessFile();
				PadBindings::Load();
			}

			cPadGame game;
			std::uint8_t pad = 0;
			// Time stamp of the latest pad event. It is raised before each use, so no two events
			// of a test share a stamp and later ones are always larger.
			std::uint64_t ticks = 0;
		};

		eControlKey FindControlKey(const std::int32_t i_virtualKey)
		{
			for (const auto& key : TableKeys)
			{
				if (key.virtualKey == i_virtualKey)
				{
					return key.key;
				}
			}
			// Marks the test as failed but lets it run on; the key returned next is just a value
			// to go on with.
			ADD_FAILURE() << "no control key for " << i_virtualKey;
			return eControlKey::Free;
		}
	}

	// Each default binding of a control key, tapped with a light attack waiting in Attacking, does
	// what its key does to rules that are kept in step with the game's
	TEST_F(PadControls, EveryDefaultBindingActsAsItsKey)
	{
		// The mirror gets the keys directly through Act while the game gets them through the pad.
		// Neither is reset between bindings, so both carry the same past into the next round.
		cRules mirror;
		ASSERT_TRUE(mirror.LoadInputTable("controls.inputbuffer").IsSuccess());
		TakeLogLines();
		std::size_t controlCount = 0;
		for (std::size_t index = 0; index < PadBindings::BindingCount; ++index)
		{
			const PadBindings::sBinding& binding = PadBindings::Bindings[index];
			// These two keys aren't in TableKeys, so FindControlKey would fail on them.
			if ((binding.virtualKey == Platform::VirtualKeys::Escape) || (binding.virtualKey == Platform::VirtualKeys::F5))
			{
				continue;
			}
			SCOPED_TRACE(binding.settingName);
			++controlCount;
			TapPad(ePadButton::Up);
			TapPad(ePadButton::West);
			TapPad(binding.defaultButton);
			// Game and mirror write to the same log, so the game's lines must be taken before the
			// mirror acts.
			const auto played = TakeLogLines();
			mirror.Act(eControlKey::Attacking);
			mirror.Act(eControlKey::LightAttack);
			mirror.Act(FindControlKey(binding.virtualKey));
			EXPECT_EQ(played, TakeLogLines());
			// Two equal but empty lists would pass the check above. More than two lines are
			// required so that silent taps can't.
			EXPECT_GT(played.size(), 2u);
		}
		// Fails when a control key has no binding of its own, for example after a new key was
		// added to the list alone.
		EXPECT_EQ(controlCount, std::size(TableKeys));
		EXPECT_THAT(game.GetRules().GetPressedHistory(), testing::ElementsAreArray(mirror.GetPressedHistory()));
	}

	TEST_F(PadControls, TapsBetweenTwoPollsAreEachAPressAndAButtonBoundTwiceActsAsBothKeys)
	{
		// Three taps of the light attack and one of the jump before one poll: four presses in order
		for (const ePadButton button : { ePadButton::West, ePadButton::West, ePadButton::South, ePadButton::West })
		{
			Platform::Test::SetPadButton(pad, button, true, ++ticks);
			Platform::Test::SetPadButton(pad, button, false, ++ticks);
		}
		game.UpdateFromInput();
		const auto& rules = game.GetRules();
		const auto light = rules.GetInput(cRules::eRole::LightAttack), jump = rules.GetInput(cRules::eRole::Jump);
		EXPECT_THAT(rules.GetPressedHistory(), ElementsAre(light, light, jump, light));

		// A release and a held button are no press
		Platform::Test::SetPadButton(pad, ePadButton::North, true, ++ticks);
		game.UpdateFromInput();
		// North stays down over both polls and adds one press, from 4 to 5.
		game.UpdateFromInput();
		EXPECT_EQ(rules.GetPressedHistory().size(), 5u);

		LoadSettings("padHeavyAttack = 'east'\npadDodge = 'east'\n");
		TapPad(ePadButton::East);
		const auto heavy = rules.GetInput(cRules::eRole::HeavyAttack), dodge = rules.GetInput(cRules::eRole::Dodge);
		// One tap adds two presses, 5 + 2 = 7. The heavy attack comes before the dodge.
		ASSERT_EQ(rules.GetPressedHistory().size(), 7u);
		EXPECT_EQ(rules.GetPressedHistory()[5], heavy);
		EXPECT_EQ(rules.GetPressedHistory()[6], dodge);
	}

	TEST_F(PadControls, SettingsBindButtonsAndABadBindingIsNamedAndKeepsItsDefault)
	{
		// Two good bindings that swap east and south, then four bad ones: an unknown name, a
		// number, a name in the wrong case, and a name followed by a newline, which the script
		// makes from its own escape.
		LoadSettings("padJump = 'east'\npadDodge = 'south'\npadLightAttack = 'punch'\npadHeavyAttack = 5\npadFree = 'Left'\npadClear = 'up\\n'\n");
		const std::string buttons = "south, east, west, north, leftShoulder, rightShoulder, leftTrigger, rightTrigger, select, start, up, down, left, right, leftStick, rightStick, mode";
		// The lines come in a fixed order and not in the script's: padJump is set first but
		// reported after padDodge. The nil lines are there because the script sets no resolution.
		EXPECT_THAT(TakeLogLines(),
			ElementsAre("The user settings file settings.ini specifies a nil for resolutionWidth instead of an integer",
				"The user settings file settings.ini specifies a nil for resolutionHeight instead of an integer",
				"The user settings file settings.ini specifies \"punch\" for padLightAttack instead of a pad button (" + buttons + "); its default (west) stays",
				"The user settings file settings.ini specifies a number for padHeavyAttack instead of a string", "User settings bound padDodge to the pad button south",
				"User settings bound padJump to the pad button east",
				"The user settings file settings.ini specifies \"Left\" for padFree instead of a pad button (" + buttons + "); its default (left) stays",
				"The user settings file settings.ini specifies \"up\\x0a\" for padClear instead of a pad button (" + buttons + "); its default (down) stays"));
		const auto buttonOf = [](const char* const i_setting)
		{
			for (std::size_t index = 0; index < PadBindings::BindingCount; ++index)
			{
				if (std::string(PadBindings::Bindings[index].settingName) == i_setting)
				{
					return PadBindings::GetButton(index);
				}
			}
			// Count is no button, so a misspelt setting name makes the comparison fail.
			return ePadButton::Count;
		};
		EXPECT_EQ(buttonOf("padJump"), ePadButton::East);
		EXPECT_EQ(buttonOf("padDodge"), ePadButton::South);
		EXPECT_EQ(buttonOf("padLightAttack"), ePadButton::West);
		EXPECT_EQ(buttonOf("padHeavyAttack"), ePadButton::North);
		EXPECT_EQ(buttonOf("padFree"), ePadButton::Left);
		EXPECT_EQ(buttonOf("padClear"), ePadButton::Down);
		// The script doesn't mention this one, so it keeps its default.
		EXPECT_EQ(buttonOf("padEscape"), ePadButton::Select);

		// The swapped pair plays as bound
		TapPad(ePadButton::East);
		TapPad(ePadButton::South);
		const auto& rules = game.GetRules();
		EXPECT_THAT(rules.GetPressedHistory(), ElementsAre(rules.GetInput(cRules::eRole::Jump), rules.GetInput(cRules::eRole::Dodge)));
	}

	TEST_F(PadControls, PadsAreNamedInTheLogAsTheyComeAndGoAndTheirEscapeEndsTheProgram)
	{
		std::uint8_t second = 0;
		// The name holds a real escape character, and the sequence would clear a terminal's
		// screen. The log has to spell it out as \\x1b so that showing a line can't trigger it.
		ASSERT_TRUE(Platform::Test::ConnectPad("Stick\x1b[2J", second));
		Platform::Test::FailPadOpen("Locked pad (/dev/input/event7)", "Permission denied");
		Platform::Test::SetPadButton(second, ePadButton::West, true, ++ticks);
		// The pad is gone before the poll, yet its press still counts, as the last expected line
		// shows.
		Platform::Test::DisconnectPad(second, ++ticks);
		game.UpdateFromInput();
		// The poll's notices first, then its presses
		EXPECT_THAT(TakeLogLines(), ElementsAre("Connected pad Stick\\x1b[2J", "The pad Locked pad (/dev/input/event7) can't be opened: Permission denied",
			"Disconnected pad Stick\\x1b[2J", "Output: LightAttack (the player is free)"));

		Platform::sWindowClass windowClass;
		windowClass.className = game.GetWindowClassName();
		windowClass.procedure = CountingProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
		ASSERT_NE(atom, 0);
		const Platform::tWindow window = Platform::CreateWindow(atom, game.GetWindowTitle(), Platform::eWindowStyle::Main, Platform::GetProgramInstance(), nullptr);
		ASSERT_NE(window, nullptr);
		game.AttachMainWindow(window);
		// Any value other than 0 would do: the 0 found after the tap must then come from the game.
		game.SetExitCode(7);
		TapPad(ePadButton::Select);
		EXPECT_EQ(s_closeMessageCount, 1);
		EXPECT_EQ(game.GetExitCode(), 0);
	}

	// A session recorded on a pad is the session of the same keys on the keyboard, and a replay
	// plays the session's keys, not the pad's
	TEST_F(PadControls, SessionsRecordAPadPressAsItsKeyAndAReplayIgnoresThePad)
	{
		const auto record = [&](const char* const i_path, const auto& i_press)
		{
			// A new game for each recording, so both sessions start from the same state.
			cPadGame recording;
			EXPECT_TRUE(recording.LoadInputTable("controls.inputbuffer").IsSuccess());
			EXPECT_TRUE(recording.StartRecording(i_path).IsSuccess());
			for (const auto& [button, key] : { std::pair{ ePadButton::Up, Platform::VirtualKeys::Key2 }, std::pair{ ePadButton::West, Platform::VirtualKeys::KeyJ },
					 std::pair{ ePadButton::East, Platform::VirtualKeys::KeyL }, std::pair{ ePadButton::Start, Platform::VirtualKeys::Return } })
			{
				i_press(recording, button, key);
				for (int step = 0; step < 3; ++step)
				{
					// Three steps after each press put the presses on the same steps in both
					// sessions, which the comparison of the two texts needs.
					recording.UpdateSimulationFromTime(cRules::StepPeriod);
				}
			}
			// The session has to be ended before its file is read.
			recording.EndRecording();
			return ReadWholeText(directory / i_path);
		};
		const std::string byKeys = record("keys.session", [](cPadGame& io_game, ePadButton, const std::int32_t i_key)
			{
				Platform::Test::SetKeyDown(i_key, true);
				// The keyboard way polls twice per press and the pad way once. The files must
				// still match, so the number of polls leaves no trace in a session.
				io_game.UpdateFromInput();
				Platform::Test::SetKeyDown(i_key, false);
				io_game.UpdateFromInput();
			});
		const std::string byPad = record("pad.session", [&](cPadGame& io_game, const ePadButton i_button, std::int32_t)
			{
				Platform::Test::SetPadButton(pad, i_button, true, ++ticks);
				Platform::Test::SetPadButton(pad, i_button, false, ++ticks);
				io_game.UpdateFromInput();
			});
		// Makes sure that presses were recorded at all, since two sessions without any would also
		// be equal.
		EXPECT_NE(byKeys.find(" key J\n"), std::string::npos) << byKeys;
		EXPECT_EQ(byPad, byKeys);
		TakeLogLines();

		// Replayed with the pad pressing other buttons all along: the same lines as the recording's
		cPadGame replaying;
		ASSERT_TRUE(replaying.StartReplay("pad.session").IsSuccess());
		// The recording ran for 4 * 3 = 12 steps, so 20 reach past its end.
		for (int iteration = 0; iteration < 20; ++iteration)
		{
			Platform::Test::SetPadButton(pad, ePadButton::South, true, ++ticks);
			Platform::Test::SetPadButton(pad, ePadButton::South, false, ++ticks);
			replaying.UpdateFromInput();
			replaying.UpdateSimulationFromTime(cRules::StepPeriod);
		}
		// Two of the four recorded keys change the mode and aren't inputs, which leaves two
		// presses. A jump from the pad's south button would show up here as an extra entry.
		EXPECT_THAT(replaying.GetRules().GetPressedHistory(), ElementsAre(replaying.GetRules().GetInput(cRules::eRole::LightAttack),
			replaying.GetRules().GetInput(cRules::eRole::Dodge)));
	}
}

// The game's controls on the real evdev pad reader, with a real kernel's virtual pads (uinput):
// runs in the pad guest (tools/scripts/pad-guest.sh). The rest of the platform is the test backend,
// so the game runs headless and its keyboard is the test's.
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Game/PadBindings.h"
#include "Game/cPelkoGame.h"
#include "tests/Game/GameTestSupport.h"
#include "tests/Platform/Guest/VirtualPad.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace quellon::GameTests
{
	namespace
	{
		using namespace std::chrono_literals;
		using testing::ElementsAre;
		using Tests::cVirtualPad;

		class PadGameGuestTests : public cInTemporaryDirectory
		{
		protected:
			void SetUp() override
			{
				cInTemporaryDirectory::SetUp();
				Platform::Test::Reset();
				PadBindings::UseDefaults();
				WriteFileBytes(directory / "controls.inputbuffer",
					MakeTableBytes(5, false, { { "LightAttack", 5.0f, 1 }, { "HeavyAttack", 5.0f, 2 }, { "Dodge", 5.0f, 3 }, { "Jump", 5.0f, 1 } }));
				static_cast<void>(game.LoadInputTable("controls.inputbuffer"));
				TakeLogLines();
			}
			void TearDown() override
			{
				Platform::Test::Reset();
				cInTemporaryDirectory::TearDown();
			}

			// Polls as the loop does until the log has a line that starts with i_start; the lines so far
			std::vector<std::string> PollUntil(const std::string& i_start)
			{
				std::vector<std::string> lines;
				const auto end = std::chrono::steady_clock::now() + 20s;
				while (std::chrono::steady_clock::now() < end)
				{
					game.UpdateFromInput();
					for (std::string& line : TakeLogLines())
					{
						lines.push_back(std::move(line));
					}
					if (std::any_of(lines.begin(), lines.end(), [&](const std::string& i_line) { return i_line.rfind(i_start, 0) == 0; }))
					{
						return lines;
					}
					std::this_thread::sleep_for(5ms);
				}
				ADD_FAILURE() << "no line \"" << i_start << "...\" in " << testing::PrintToString(lines);
				return lines;
			}

			cPelkoGame game;
		};
	}

	TEST_F(PadGameGuestTests, APadPlaysTheGameAsItsKeysAndAPulledPadLeavesNoKeyHeld)
	{
		ASSERT_TRUE(Platform::StartPadReader());
		auto pad = std::make_unique<cVirtualPad>("Quellon game pad");
		EXPECT_THAT(PollUntil("Connected pad Quellon game pad"), ElementsAre("Connected pad Quellon game pad"));

		// Taps of a millisecond, all between two polls: each one a press, in its order
		pad->Key(BTN_WEST, true);
		pad->Key(BTN_WEST, false);
		pad->Key(BTN_SOUTH, true);
		pad->Key(BTN_SOUTH, false);
		pad->Hat(ABS_HAT0Y, -1);
		pad->Hat(ABS_HAT0Y, 0);
		pad->Key(BTN_NORTH, true);
		pad->Key(BTN_NORTH, false);
		EXPECT_THAT(PollUntil("HeavyAttack"), ElementsAre("Output: LightAttack (the player is free)", "Output: Jump (the player is free)",
			"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
			"HeavyAttack waits for the attack to end (buffered: HeavyAttack)"));

		// Pulled out with the dodge held: the next pad's dodge is a press again
		pad->Key(BTN_EAST, true);
		PollUntil("Output: Dodge");
		pad->Pull();
		EXPECT_THAT(PollUntil("Disconnected pad Quellon game pad"), ElementsAre("Disconnected pad Quellon game pad"));
		pad = std::make_unique<cVirtualPad>("Quellon game pad");
		PollUntil("Connected pad Quellon game pad");
		pad->Key(BTN_EAST, true);
		EXPECT_THAT(PollUntil("Output: Dodge"), ElementsAre("Output: Dodge (a dodge cuts the attack short)"));
	}

	TEST_F(PadGameGuestTests, APadThatCantBeOpenedIsNamedAndTheKeyboardStillPlays)
	{
		cVirtualPad locked("Quellon locked pad");
		const std::string path = locked.GetNodePath();
		ASSERT_FALSE(path.empty());
		ASSERT_EQ(chmod(path.c_str(), 0), 0) << std::strerror(errno);
		ASSERT_TRUE(Platform::StartPadReader());
		EXPECT_THAT(PollUntil("The pad Quellon locked pad"), ElementsAre("The pad Quellon locked pad (" + path + ") can't be opened: Permission denied"));

		Platform::Test::SetKeyDown(Platform::VirtualKeys::KeyJ, true);
		EXPECT_THAT(PollUntil("Output"), ElementsAre("Output: LightAttack (the player is free)"));
	}
}

int main(int argc, char** argv)
{
	quellon::Tests::DropFilePermissionOverrides();
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}

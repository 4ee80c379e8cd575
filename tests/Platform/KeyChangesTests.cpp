// The per-key changes an application reads: counts of each key going down and up since the previous
// reading, the whole system's or only while its window has the focus
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Test/TestPlatform.h"

#include <gtest/gtest.h>

namespace quellon::PlatformTests
{
	using namespace Platform;

	class KeyChanges : public testing::Test
	{
	protected:
		void SetUp() override { Platform::Test::Reset(); }
		void TearDown() override { Platform::Test::Reset(); }
	};

	TEST_F(KeyChanges, EachKeyTellsHowOftenItWentDownAndUpSinceThePreviousRead)
	{
		cKeyChanges keys;
		Platform::Test::TapKey(VirtualKeys::Left);
		Platform::Test::TapKey(VirtualKeys::Left);
		Platform::Test::SetKeyDown(VirtualKeys::F1, true);
		// A pad's button of the same number is no key
		sInputTransition pad;
		pad.device = eInputDevice::Pad;
		pad.code = VirtualKeys::Right;
		pad.isDown = true;
		PushInputTransition(pad);
		keys.Read();
		EXPECT_EQ(keys.GetDownCount(VirtualKeys::Left), 2u);
		EXPECT_EQ(keys.GetUpCount(VirtualKeys::Left), 2u);
		EXPECT_TRUE(keys.WentDown(VirtualKeys::F1));
		EXPECT_FALSE(keys.WentUp(VirtualKeys::F1));
		EXPECT_FALSE(keys.WentDown(VirtualKeys::Right));
		EXPECT_FALSE(keys.WentDown(-1));
		EXPECT_FALSE(keys.WentDown(0x100));

		// Held is no new change; letting go is
		keys.Read();
		EXPECT_FALSE(keys.WentDown(VirtualKeys::F1));
		Platform::Test::SetKeyDown(VirtualKeys::F1, false);
		keys.Read();
		EXPECT_FALSE(keys.WentDown(VirtualKeys::F1));
		EXPECT_TRUE(keys.WentUp(VirtualKeys::F1));
		EXPECT_EQ(keys.GetLostCount(), 0u);
	}

	TEST_F(KeyChanges, OnlyWhileFocusedWhatTheKeysDidElsewhereIsDropped)
	{
		auto* const window = reinterpret_cast<tWindow>(std::uintptr_t{ 0x10 });
		cKeyChanges keys;
		Platform::Test::TapKey(VirtualKeys::Space);
		keys.Read(window);
		EXPECT_FALSE(keys.WentDown(VirtualKeys::Space));
		// Dropped, not kept for later
		Platform::Test::SetFocusedWindow(window);
		keys.Read(window);
		EXPECT_FALSE(keys.WentDown(VirtualKeys::Space));
		Platform::Test::TapKey(VirtualKeys::Space);
		keys.Read(window);
		EXPECT_TRUE(keys.WentDown(VirtualKeys::Space));
		// The whole system's, whatever has the focus
		Platform::Test::SetFocusedWindow(nullptr);
		Platform::Test::TapKey(VirtualKeys::Space);
		keys.Read();
		EXPECT_TRUE(keys.WentDown(VirtualKeys::Space));
	}

	TEST_F(KeyChanges, AFullQueueIsToldAndEverythingKeptIsCounted)
	{
		for (std::size_t i = 0; i < InputTransitionCapacity / 2 + 1; ++i)
		{
			Platform::Test::TapKey('A');
		}
		cKeyChanges keys;
		keys.Read();
		EXPECT_EQ(keys.GetLostCount(), 2u);
		EXPECT_EQ(keys.GetDownCount('A'), InputTransitionCapacity / 2);
		EXPECT_EQ(keys.GetUpCount('A'), InputTransitionCapacity / 2);
	}
}

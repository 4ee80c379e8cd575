// What every pad reader reports through: pads' numbers, held buttons and notices (the readers
// themselves are proven against a real kernel in Guest/)
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Test/TestPlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace quellon::PlatformTests
{
	using namespace Platform;

	namespace
	{
		// Empties the queue as it reads, so each call returns just what came since the previous
		// one. It takes at most 64 transitions and ignores the dropped count.
		std::vector<sInputTransition> TakeAll()
		{
			sInputTransition transitions[64];
			std::size_t dropped = 0;
			const std::size_t count = TakeInputTransitions(transitions, std::size(transitions), dropped);
			return { transitions, transitions + count };
		}

		class PadStateTests : public testing::Test
		{
		protected:
			void SetUp() override
			{
				// Pads, notices and transitions outlive a single test: without a fresh start, the
				// numbers and exact counts expected below would depend on which test ran before.
				Platform::Test::Reset();
				ClearInputTransitions();
			}
			void TearDown() override { Platform::Test::Reset(); }
		};
	}

	TEST_F(PadStateTests, EveryButtonHasItsBindingNameAndOnlyThoseNamesAreFound)
	{
		const char* const expected[] = { "south", "east", "west", "north", "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger", "select", "start",
			"up", "down", "left", "right", "leftStick", "rightStick", "mode" };
		// Stops the test here if the counts differ, as the loop would otherwise read past the end
		// of the table.
		ASSERT_EQ(std::size(expected), PadButtonCount);
		for (std::size_t index = 0; index < PadButtonCount; ++index)
		{
			EXPECT_STREQ(GetPadButtonName(static_cast<ePadButton>(index)), expected[index]);
			// Count is no button's value, so a search that reports success without storing a
			// result fails the comparison.
			ePadButton found = ePadButton::Count;
			EXPECT_TRUE(FindPadButton(expected[index], found));
			EXPECT_EQ(found, static_cast<ePadButton>(index));
		}
		EXPECT_EQ(GetPadButtonName(ePadButton::Count), nullptr);
		// Only the exact name counts: other case, a trailing space and an empty string are all
		// refused.
		for (const char* const wrong : { "South", "south ", "", "a", "leftshoulder" })
		{
			ePadButton found = ePadButton::Count;
			EXPECT_FALSE(FindPadButton(wrong, found)) << '"' << wrong << '"';
		}
		ePadButton found = ePadButton::Count;
		EXPECT_FALSE(FindPadButton(nullptr, found));
	}

	TEST_F(PadStateTests, APulledPadReleasesExactlyItsHeldButtonsAndItsNumberGoesToTheNextPad)
	{
		std::uint8_t first = 99, second = 99;
		ASSERT_TRUE(Platform::Test::ConnectPad("First", first));
		ASSERT_TRUE(Platform::Test::ConnectPad("Second", second));
		EXPECT_EQ(first, 0u);
		EXPECT_EQ(second, 1u);
		// Bit n stands for pad n, so pads 0 and 1 give 0b11.
		EXPECT_EQ(GetConnectedPads(), 0b11u);

		Platform::Test::SetPadButton(first, ePadButton::South, true, 10);
		// The same state again is no new transition
		Platform::Test::SetPadButton(first, ePadButton::South, true, 11);
		Platform::Test::SetPadButton(first, ePadButton::Left, true, 12);
		Platform::Test::SetPadButton(first, ePadButton::East, true, 13);
		Platform::Test::SetPadButton(first, ePadButton::East, false, 14);
		Platform::Test::SetPadButton(second, ePadButton::North, true, 15);
		// South down, Left down, East down, East up and North down make five; the repeat at 11
		// adds none. Taking them also leaves the queue empty, so that the next reading holds the
		// releases alone.
		ASSERT_EQ(TakeAll().size(), 5u);

		Platform::Test::DisconnectPad(first, 20);
		const std::vector<sInputTransition> released = TakeAll();
		// The first pad still holds South and Left. East was let go at 14, and North is held on
		// the second pad, which stays connected.
		ASSERT_EQ(released.size(), 2u);
		for (const sInputTransition& transition : released)
		{
			EXPECT_EQ(transition.device, eInputDevice::Pad);
			EXPECT_EQ(transition.padIndex, first);
			EXPECT_FALSE(transition.isDown);
			EXPECT_EQ(transition.ticks, 20u);
		}
		// South was pressed before Left and also has the lower number, 0 against 12, so this order
		// fits both press order and button order.
		EXPECT_EQ(released[0].code, static_cast<std::int32_t>(ePadButton::South));
		EXPECT_EQ(released[1].code, static_cast<std::int32_t>(ePadButton::Left));
		EXPECT_FALSE(IsPadButtonDown(first, ePadButton::South));
		EXPECT_TRUE(IsPadButtonDown(second, ePadButton::North));
		EXPECT_EQ(GetConnectedPads(), 0b10u);
		// A pulled pad's buttons do nothing
		Platform::Test::SetPadButton(first, ePadButton::South, true, 21);
		EXPECT_TRUE(TakeAll().empty());

		std::uint8_t third = 99;
		ASSERT_TRUE(Platform::Test::ConnectPad("Third", third));
		// Number 0 is free again while the second pad keeps 1, so the new pad gets 0 and not 2.
		EXPECT_EQ(third, first);
		// Neither the South held before the pull nor the ignored press at 21 may show up on the
		// pad that takes over the number.
		EXPECT_FALSE(IsPadButtonDown(third, ePadButton::South));
		std::string name;
		EXPECT_TRUE(GetPadName(third, name));
		EXPECT_EQ(name, "Third");

		// The notices, in their order
		std::vector<std::pair<sPadNotice::eKind, std::string>> notices;
		// Taking a notice removes it, and the loop ends when none is left.
		for (sPadNotice notice; TakePadNotice(notice);)
		{
			notices.emplace_back(notice.kind, notice.name);
		}
		// The Disconnected notice still carries the name "First", although it is read after
		// "Third" has taken over that number.
		const std::vector<std::pair<sPadNotice::eKind, std::string>> expected = { { sPadNotice::eKind::Connected, "First" },
			{ sPadNotice::eKind::Connected, "Second" }, { sPadNotice::eKind::Disconnected, "First" }, { sPadNotice::eKind::Connected, "Third" } };
		EXPECT_EQ(notices, expected);
	}

	TEST_F(PadStateTests, PastTheLastNumberAPadIsRefused)
	{
		for (std::size_t index = 0; index < MaxPadCount; ++index)
		{
			std::uint8_t padIndex = 0;
			// The same name each time: pads are told apart by number, so equal names don't stop a
			// connection.
			ASSERT_TRUE(Platform::Test::ConnectPad("Pad", padIndex));
		}
		std::uint8_t padIndex = 0;
		EXPECT_FALSE(Platform::Test::ConnectPad("One too many", padIndex));
		// One bit for each accepted pad and none for the refused one; with four pads, for example,
		// (1 << 4) - 1 is 0b1111.
		EXPECT_EQ(GetConnectedPads(), (1u << MaxPadCount) - 1);
	}
}

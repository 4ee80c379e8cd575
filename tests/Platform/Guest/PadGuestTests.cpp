// The evdev pad reader against a real kernel's virtual pads (uinput). Runs where /dev/uinput
// exists: tools/scripts/pad-guest.sh boots a guest for it. Each case makes its own pads and waits
// for the reader to have one open before it presses anything, as evdev gives a reader only the
// events that came after its open.
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Time.h"
#include "tests/Platform/Guest/VirtualPad.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/input.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace quellon::PlatformTests
{
	using namespace Platform;
	using namespace std::chrono_literals;

	namespace
	{
		constexpr auto Deadline = 20s;
		using Tests::cVirtualPad;

		struct sExpected
		{
			ePadButton button;
			bool isDown;
		};

		class PadGuestTests : public testing::Test
		{
		protected:
			void SetUp() override
			{
				StopPadReader();
				ClearInputTransitions();
				sPadNotice notice;
				while (TakePadNotice(notice))
				{
				}
			}
			void TearDown() override { StopPadReader(); }

			// The first notice of the kind for a name that contains i_name; the others wait for their own call
			bool WaitForNotice(const sPadNotice::eKind i_kind, const std::string& i_name, sPadNotice& o_notice)
			{
				const auto end = std::chrono::steady_clock::now() + Deadline;
				for (;;)
				{
					while (TakePadNotice(o_notice))
					{
						notices.push_back(o_notice);
					}
					for (auto notice = notices.begin(); notice != notices.end(); ++notice)
					{
						if ((notice->kind == i_kind) && (notice->name.find(i_name) != std::string::npos))
						{
							o_notice = *notice;
							notices.erase(notice);
							return true;
						}
					}
					if (std::chrono::steady_clock::now() >= end)
					{
						return false;
					}
					std::this_thread::sleep_for(5ms);
				}
			}
			std::uint8_t WaitForConnected(const std::string& i_name)
			{
				sPadNotice notice;
				EXPECT_TRUE(WaitForNotice(sPadNotice::eKind::Connected, i_name, notice)) << i_name << " was never connected";
				return notice.padIndex;
			}
			std::vector<sPadNotice> notices;

			// Every transition until i_count came (or the deadline), in their order
			static std::vector<sInputTransition> TakeTransitions(const std::size_t i_count)
			{
				std::vector<sInputTransition> taken;
				const auto end = std::chrono::steady_clock::now() + Deadline;
				while ((taken.size() < i_count) && (std::chrono::steady_clock::now() < end))
				{
					sInputTransition batch[64];
					std::size_t dropped = 0;
					const std::size_t count = TakeInputTransitions(batch, std::size(batch), dropped);
					EXPECT_EQ(dropped, 0u);
					taken.insert(taken.end(), batch, batch + count);
					if (count == 0)
					{
						std::this_thread::sleep_for(2ms);
					}
				}
				return taken;
			}

			static void ExpectTransitions(const std::vector<sInputTransition>& i_taken, const std::vector<sExpected>& i_expected, const std::uint8_t i_padIndex)
			{
				ASSERT_EQ(i_taken.size(), i_expected.size());
				for (std::size_t index = 0; index < i_expected.size(); ++index)
				{
					SCOPED_TRACE("transition " + std::to_string(index));
					EXPECT_EQ(i_taken[index].device, eInputDevice::Pad);
					EXPECT_EQ(i_taken[index].padIndex, i_padIndex);
					EXPECT_EQ(i_taken[index].code, static_cast<std::int32_t>(i_expected[index].button)) << GetPadButtonName(static_cast<ePadButton>(i_taken[index].code));
					EXPECT_EQ(i_taken[index].isDown, i_expected[index].isDown);
					if (index > 0)
					{
						EXPECT_LE(i_taken[index - 1].ticks, i_taken[index].ticks);
					}
				}
			}

			static std::uint64_t Now()
			{
				std::uint64_t ticks = 0;
				EXPECT_TRUE(QueryPerformanceCounter(ticks));
				return ticks;
			}
		};
	}

	TEST_F(PadGuestTests, ButtonsAndTheDpadBecomeTransitionsWithTheirTime)
	{
		// Plugged in before the start: found by the first look at /dev/input
		cVirtualPad pad("Quellon test pad");
		ASSERT_TRUE(StartPadReader());
		const std::uint8_t padIndex = WaitForConnected("Quellon test pad");
		EXPECT_EQ(GetConnectedPads(), 1u << padIndex);

		const std::uint64_t before = Now();
		struct sKeyCase
		{
			int code;
			ePadButton button;
		};
		const sKeyCase keys[] = { { BTN_SOUTH, ePadButton::South }, { BTN_EAST, ePadButton::East }, { BTN_WEST, ePadButton::West },
			{ BTN_NORTH, ePadButton::North }, { BTN_TL, ePadButton::LeftShoulder }, { BTN_TR, ePadButton::RightShoulder },
			{ BTN_TL2, ePadButton::LeftTrigger }, { BTN_TR2, ePadButton::RightTrigger }, { BTN_SELECT, ePadButton::Select },
			{ BTN_START, ePadButton::Start } };
		std::vector<sExpected> expected;
		for (const sKeyCase& key : keys)
		{
			pad.Key(key.code, true);
			pad.Key(key.code, false);
			expected.push_back({ key.button, true });
			expected.push_back({ key.button, false });
		}
		// The hat: each side a press; from one side straight to the other the first goes up first
		pad.Hat(ABS_HAT0X, -1);
		pad.Hat(ABS_HAT0X, 1);
		pad.Hat(ABS_HAT0X, 0);
		pad.Hat(ABS_HAT0Y, -1);
		pad.Hat(ABS_HAT0Y, 0);
		pad.Hat(ABS_HAT0Y, 1);
		pad.Hat(ABS_HAT0Y, 0);
		expected.insert(expected.end(), { { ePadButton::Left, true }, { ePadButton::Left, false }, { ePadButton::Right, true }, { ePadButton::Right, false },
			{ ePadButton::Up, true }, { ePadButton::Up, false }, { ePadButton::Down, true }, { ePadButton::Down, false } });
		const std::vector<sInputTransition> taken = TakeTransitions(expected.size());
		const std::uint64_t after = Now();
		ExpectTransitions(taken, expected, padIndex);
		// The kernel's own times, on the engine's clock
		ASSERT_FALSE(taken.empty());
		EXPECT_GE(taken.front().ticks, before);
		EXPECT_LE(taken.back().ticks, after);

		// The state follows: a held button is down until it goes up
		pad.Key(BTN_SOUTH, true);
		ASSERT_EQ(TakeTransitions(1).size(), 1u);
		EXPECT_TRUE(IsPadButtonDown(padIndex, ePadButton::South));
		EXPECT_FALSE(IsPadButtonDown(padIndex, ePadButton::East));
		std::string name;
		EXPECT_TRUE(GetPadName(padIndex, name));
		EXPECT_EQ(name, "Quellon test pad");
	}

	TEST_F(PadGuestTests, OneMillisecondTapsBetweenTwoTakesAreAllThere)
	{
		ASSERT_TRUE(StartPadReader());
		cVirtualPad pad("Quellon tap pad");
		const std::uint8_t padIndex = WaitForConnected("Quellon tap pad");
		// Far more taps than one frame holds, none of which a poll of states once a frame would see
		constexpr int TapCount = 100;
		std::vector<sExpected> expected;
		for (int tap = 0; tap < TapCount; ++tap)
		{
			pad.Key(BTN_EAST, true);
			std::this_thread::sleep_for(1ms);
			pad.Key(BTN_EAST, false);
			std::this_thread::sleep_for(1ms);
			expected.push_back({ ePadButton::East, true });
			expected.push_back({ ePadButton::East, false });
		}
		const std::vector<sInputTransition> taken = TakeTransitions(expected.size());
		ExpectTransitions(taken, expected, padIndex);
		// Each tap keeps its length: the time is when the kernel had the event, not when it was read
		for (std::size_t index = 0; index + 1 < taken.size(); index += 2)
		{
			EXPECT_GE(taken[index + 1].ticks - taken[index].ticks, 999'000u) << "tap " << index / 2;
		}
	}

	TEST_F(PadGuestTests, TwoButtonsInOneReportComeInTheirOrder)
	{
		ASSERT_TRUE(StartPadReader());
		cVirtualPad pad("Quellon chord pad");
		const std::uint8_t padIndex = WaitForConnected("Quellon chord pad");
		for (const auto& [first, second] : { std::pair{ BTN_SOUTH, BTN_WEST }, std::pair{ BTN_WEST, BTN_SOUTH } })
		{
			pad.Send(EV_KEY, first, 1);
			pad.Send(EV_KEY, second, 1);
			pad.Sync();
			pad.Send(EV_KEY, first, 0);
			pad.Send(EV_KEY, second, 0);
			pad.Sync();
			const ePadButton firstButton = (first == BTN_SOUTH) ? ePadButton::South : ePadButton::West;
			const ePadButton secondButton = (second == BTN_SOUTH) ? ePadButton::South : ePadButton::West;
			ExpectTransitions(TakeTransitions(4), { { firstButton, true }, { secondButton, true }, { firstButton, false }, { secondButton, false } }, padIndex);
		}
	}

	TEST_F(PadGuestTests, APadPluggedInAfterTheStartIsFoundAndAPulledOneReleasesItsButtons)
	{
		ASSERT_TRUE(StartPadReader());
		EXPECT_EQ(GetConnectedPads(), 0u);
		auto pad = std::make_unique<cVirtualPad>("Quellon plugged pad");
		const std::uint8_t padIndex = WaitForConnected("Quellon plugged pad");
		pad->Key(BTN_NORTH, true);
		pad->Hat(ABS_HAT0X, 1);
		ExpectTransitions(TakeTransitions(2), { { ePadButton::North, true }, { ePadButton::Right, true } }, padIndex);

		// Pulled out while both are held: both go up, and the pad is gone
		pad->Pull();
		sPadNotice notice;
		EXPECT_TRUE(WaitForNotice(sPadNotice::eKind::Disconnected, "Quellon plugged pad", notice));
		EXPECT_EQ(notice.padIndex, padIndex);
		ExpectTransitions(TakeTransitions(2), { { ePadButton::North, false }, { ePadButton::Right, false } }, padIndex);
		EXPECT_EQ(GetConnectedPads(), 0u);
		EXPECT_FALSE(IsPadButtonDown(padIndex, ePadButton::North));

		// Plugged in again, it works again
		pad = std::make_unique<cVirtualPad>("Quellon plugged pad");
		const std::uint8_t againIndex = WaitForConnected("Quellon plugged pad");
		pad->Key(BTN_SOUTH, true);
		ExpectTransitions(TakeTransitions(1), { { ePadButton::South, true } }, againIndex);
	}

	TEST_F(PadGuestTests, APadThatCantBeOpenedIsNamedWithTheReasonAndTheOthersGoOn)
	{
		cVirtualPad locked("Quellon locked pad");
		const std::string lockedPath = locked.GetNodePath();
		ASSERT_FALSE(lockedPath.empty());
		ASSERT_EQ(chmod(lockedPath.c_str(), 0), 0) << std::strerror(errno);
		cVirtualPad open("Quellon open pad");
		ASSERT_TRUE(StartPadReader());

		sPadNotice notice;
		ASSERT_TRUE(WaitForNotice(sPadNotice::eKind::CantOpen, "Quellon locked pad", notice));
		EXPECT_EQ(notice.reason, "Permission denied");
		EXPECT_NE(notice.name.find(lockedPath), std::string::npos) << notice.name;

		const std::uint8_t padIndex = WaitForConnected("Quellon open pad");
		open.Key(BTN_SOUTH, true);
		open.Key(BTN_SOUTH, false);
		ExpectTransitions(TakeTransitions(2), { { ePadButton::South, true }, { ePadButton::South, false } }, padIndex);

		// Its permissions given back, the locked pad is opened after all
		ASSERT_EQ(chmod(lockedPath.c_str(), 0600), 0) << std::strerror(errno);
		const std::uint8_t lockedIndex = WaitForConnected("Quellon locked pad");
		EXPECT_NE(lockedIndex, padIndex);
	}
	TEST_F(PadGuestTests, ANodeClosedOnlyForAMomentAfterItAppearsIsNotNamedAndOneThatStaysClosedIs)
	{
		cVirtualPad pad("Quellon udev pad");
		const std::string path = pad.GetNodePath();
		ASSERT_FALSE(path.empty());
		struct stat status{};
		ASSERT_EQ(stat(path.c_str(), &status), 0);
		// Its own node closed, so it is reached only through the nodes made below (and the one that
		// was there at the start is named at once)
		ASSERT_EQ(chmod(path.c_str(), 0), 0);
		ASSERT_TRUE(StartPadReader());
		sPadNotice notice;
		ASSERT_TRUE(WaitForNotice(sPadNotice::eKind::CantOpen, "(" + path + ")", notice));

		// A node that appears closed and opens a moment later, as udev sets a new node up
		const std::string late = "/dev/input/event900", closed = "/dev/input/event901";
		ASSERT_EQ(mknod(late.c_str(), S_IFCHR, status.st_rdev), 0) << std::strerror(errno);
		// The reader has tried the closed node once it has found a pad that came after it
		cVirtualPad marker("Quellon marker pad");
		WaitForConnected("Quellon marker pad");
		ASSERT_EQ(chmod(late.c_str(), 0600), 0);
		const std::uint8_t padIndex = WaitForConnected("Quellon udev pad");
		for (sPadNotice other; TakePadNotice(other);)
		{
			notices.push_back(other);
		}
		for (const sPadNotice& other : notices)
		{
			EXPECT_EQ(other.name.find(late), std::string::npos) << "named: " << other.name << ": " << other.reason;
		}
		pad.Key(BTN_SOUTH, true);
		ExpectTransitions(TakeTransitions(1), { { ePadButton::South, true } }, padIndex);

		// One that stays closed is named when its grace is over
		ASSERT_EQ(mknod(closed.c_str(), S_IFCHR, status.st_rdev), 0) << std::strerror(errno);
		ASSERT_TRUE(WaitForNotice(sPadNotice::eKind::CantOpen, "(" + closed + ")", notice));
		EXPECT_EQ(notice.reason, "Permission denied");
		EXPECT_NE(notice.name.find("Quellon udev pad"), std::string::npos) << notice.name;
		unlink(late.c_str());
		unlink(closed.c_str());
	}
}

int main(int argc, char** argv)
{
	quellon::Tests::DropFilePermissionOverrides();
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}

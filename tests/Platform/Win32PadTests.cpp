// The XInput pad reader with XInputGetState replaced by a double whose controllers the test sets:
// connected or not, buttons and triggers; the reader polls on its own thread
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Win32/XInputSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon::Platform;
	using namespace std::chrono_literals;

	// XInputGetState reports through Win32 error codes, and these are the two that the double
	// returns.
	constexpr std::uint32_t Success = 0, DeviceNotConnected = 1167;
	// XINPUT_GAMEPAD_*
	constexpr std::uint16_t A = 0x1000, B = 0x2000, X = 0x4000, DpadLeft = 0x0004, Start = 0x0010;

	// The test thread writes these fields while the reader thread polls them, so each one is
	// atomic. The struct as a whole is not: a poll can fall between two stores.
	struct sController
	{
		std::atomic<bool> isConnected{ false };
		std::atomic<std::uint32_t> packet{ 0 };
		std::atomic<std::uint16_t> buttons{ 0 };
		std::atomic<std::uint8_t> leftTrigger{ 0 };
	};
	sController s_controllers[4];
	std::atomic<std::uint64_t> s_callCount{ 0 };

	std::uint32_t __stdcall FakeXInputGetState(const std::uint32_t i_userIndex, Win32::sXInputState* const o_state)
	{
		s_callCount.fetch_add(1);
		// The index is checked first, so a user index past the fourth controller never reaches the
		// array.
		if ((i_userIndex >= 4) || !s_controllers[i_userIndex].isConnected.load())
		{
			return DeviceNotConnected;
		}
		const sController& controller = s_controllers[i_userIndex];
		*o_state = Win32::sXInputState{};
		// The packet number is read first here and raised last in SetController, so a state with
		// the new number also has the new buttons and trigger.
		o_state->packetNumber = controller.packet.load();
		o_state->buttons = controller.buttons.load();
		o_state->leftTrigger = controller.leftTrigger.load();
		return Success;
	}

	void SetController(const std::size_t i_index, const std::uint16_t i_buttons, const std::uint8_t i_leftTrigger = 0)
	{
		s_controllers[i_index].buttons.store(i_buttons);
		s_controllers[i_index].leftTrigger.store(i_leftTrigger);
		s_controllers[i_index].packet.fetch_add(1);
	}

	// Until the reader made two more rounds, so it has seen what was set before
	void WaitForTwoPolls()
	{
		// One more round is not enough: with the count at 10, round 11 may have read the
		// controllers before the test's change. Round 12 starts after round 11 is done, so it must
		// see the change.
		const std::uint64_t start = Win32::GetPadPollCount();
		// The deadline turns a reader that no longer polls into a failure instead of a hang.
		const auto end = std::chrono::steady_clock::now() + 20s;
		while ((Win32::GetPadPollCount() < start + 2) && (std::chrono::steady_clock::now() < end))
		{
			std::this_thread::sleep_for(1ms);
		}
		ASSERT_GE(Win32::GetPadPollCount(), start + 2) << "the reader stopped polling";
	}

	std::vector<sInputTransition> TakeAll()
	{
		sInputTransition transitions[64];
		std::size_t dropped = 0;
		const std::size_t count = TakeInputTransitions(transitions, std::size(transitions), dropped);
		// The two pointers select the vector's range constructor, so only the transitions written
		// are copied, not all 64 places.
		return { transitions, transitions + count };
	}

	struct sExpected
	{
		ePadButton button;
		bool isDown;
	};
	void ExpectTransitions(const std::vector<sInputTransition>& i_taken, const std::vector<sExpected>& i_expected, const std::uint8_t i_padIndex)
	{
		// The sizes must match before the loop, which indexes both vectors by the expected count.
		ASSERT_EQ(i_taken.size(), i_expected.size());
		for (std::size_t index = 0; index < i_expected.size(); ++index)
		{
			SCOPED_TRACE("transition " + std::to_string(index));
			EXPECT_EQ(i_taken[index].device, eInputDevice::Pad);
			EXPECT_EQ(i_taken[index].padIndex, i_padIndex);
			EXPECT_EQ(i_taken[index].code, static_cast<std::int32_t>(i_expected[index].button));
			EXPECT_EQ(i_taken[index].isDown, i_expected[index].isDown);
		}
	}
}

TEST(Win32PadTests, XInputStatesBecomeTransitionsAndAControllerThatGoesAwayReleasesItsButtons)
{
	// The controllers, the transitions and the notices are global, so whatever is left in them is
	// cleared before the reader starts.
	for (sController& controller : s_controllers)
	{
		controller.isConnected.store(false);
		controller.buttons.store(0);
	}
	ClearInputTransitions();
	for (sPadNotice notice; TakePadNotice(notice);)
	{
	}
	// Set before the reader starts, so that its first poll already asks the double.
	Win32::SetXInputGetStateForTests(FakeXInputGetState);
	s_controllers[1].isConnected.store(true);
	ASSERT_TRUE(StartPadReader());
	WaitForTwoPolls();
	sPadNotice notice;
	ASSERT_TRUE(TakePadNotice(notice));
	EXPECT_EQ(notice.kind, sPadNotice::eKind::Connected);
	// The name counts from 1: user index 1 is controller 2.
	EXPECT_EQ(notice.name, "XInput controller 2");
	const std::uint8_t padIndex = notice.padIndex;
	// One bit for each pad: index 0 gives 1, index 2 gives 4.
	EXPECT_EQ(GetConnectedPads(), 1u << padIndex);

	// Buttons, the d-pad and a trigger past its threshold; within one poll the releases come first
	SetController(1, A | DpadLeft);
	// Each state needs its own wait. If the next were set too early, A could be gone before a poll
	// saw it, and South would have no transitions.
	WaitForTwoPolls();
	SetController(1, B | DpadLeft, 200);
	WaitForTwoPolls();
	// The trigger goes from 200 to 10, not to 0: a light pull below the threshold already counts
	// as released.
	SetController(1, Start, 10);
	WaitForTwoPolls();
	ExpectTransitions(TakeAll(),
		{ { ePadButton::South, true }, { ePadButton::Left, true }, { ePadButton::South, false }, { ePadButton::East, true }, { ePadButton::LeftTrigger, true },
			{ ePadButton::East, false }, { ePadButton::Left, false }, { ePadButton::LeftTrigger, false }, { ePadButton::Start, true } },
		padIndex);
	// Taking the transitions does not change which buttons count as held.
	EXPECT_TRUE(IsPadButtonDown(padIndex, ePadButton::Start));

	// Unplugged with a button held: it goes up and the pad is gone
	SetController(1, Start | X);
	WaitForTwoPolls();
	// The double's buttons still hold Start and X, so the releases can come only from the lost
	// connection.
	s_controllers[1].isConnected.store(false);
	WaitForTwoPolls();
	ExpectTransitions(TakeAll(), { { ePadButton::West, true }, { ePadButton::West, false }, { ePadButton::Start, false } }, padIndex);
	ASSERT_TRUE(TakePadNotice(notice));
	EXPECT_EQ(notice.kind, sPadNotice::eKind::Disconnected);
	EXPECT_EQ(GetConnectedPads(), 0u);

	// The poll rate on this machine, for the record (a benchmark's figure, not a check)
	const std::uint64_t before = Win32::GetPadPollCount();
	const auto start = std::chrono::steady_clock::now();
	std::this_thread::sleep_for(200ms);
	// The sleep may last longer than asked, so the rate is worked out from the time measured.
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	std::printf("XInput polls: %.0f a second\n", static_cast<double>(Win32::GetPadPollCount() - before) / seconds);

	// The reader is stopped before the double is withdrawn, the reverse of the order at the start.
	StopPadReader();
	Win32::SetXInputGetStateForTests(nullptr);
}

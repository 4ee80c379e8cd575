// A key's going down and up reaches the program however briefly the key was down: as bit 0 of
// GetAsyncKeyState and as transitions in the queue, in their order
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Time.h"

#include <chrono>
#include <thread>
#include <vector>

namespace quellon::PlatformTests
{
	using namespace Platform;

	namespace
	{
		constexpr auto s_deadline = std::chrono::seconds(10);

		// The keyboard's transitions of the keys asked for, as they come, until there are i_count
		std::vector<sInputTransition> WaitForTransitions(const std::size_t i_count, const std::int32_t i_keyA, const std::int32_t i_keyB = 0)
		{
			std::vector<sInputTransition> seen;
			const auto end = std::chrono::steady_clock::now() + s_deadline;
			while ((seen.size() < i_count) && (std::chrono::steady_clock::now() < end))
			{
				sInputTransition batch[64];
				std::size_t droppedCount = 0;
				const std::size_t count = TakeInputTransitions(batch, std::size(batch), droppedCount);
				for (std::size_t i = 0; i < count; ++i)
				{
					if ((batch[i].device == eInputDevice::Keyboard) && ((batch[i].code == i_keyA) || (batch[i].code == i_keyB)))
					{
						seen.push_back(batch[i]);
					}
				}
				if (count == 0)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(2));
				}
			}
			return seen;
		}
	}

	class KeyTransitionContract : public cBackendTest
	{
	protected:
		void SetUp() override
		{
			cBackendTest::SetUp();
			const char* why = nullptr;
			ASSERT_TRUE(StartKeyTransitions(&why)) << why;
		}
		void TearDown() override
		{
			Backend::ReleaseKey('J');
			Backend::ReleaseKey('K');
			cBackendTest::TearDown();
		}
	};

	TEST_F(KeyTransitionContract, AKeyDownAndUpBetweenTwoCallsGivesBit0AndNotBit15)
	{
		// What an earlier press left in bit 0 is taken here
		GetAsyncKeyState('K');
		ASSERT_TRUE(Backend::PressKey('K'));
		ASSERT_TRUE(Backend::ReleaseKey('K'));
		// The key's events may still be on their way to the backend's reader
		std::uint16_t state = GetAsyncKeyState('K');
		const auto end = std::chrono::steady_clock::now() + s_deadline;
		while (((state & 1) == 0) && (std::chrono::steady_clock::now() < end))
		{
			ASSERT_EQ(state & 0x8000, 0);
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			state = GetAsyncKeyState('K');
		}
		EXPECT_EQ(state, 0x0001);
		// Said once: the next call tells of no new press
		EXPECT_EQ(GetAsyncKeyState('K'), 0);
		// A key that didn't move has neither
		EXPECT_EQ(GetAsyncKeyState('J'), 0);
	}

	TEST_F(KeyTransitionContract, EveryTransitionIsQueuedInItsOrderWithItsTime)
	{
		ClearInputTransitions();
		std::uint64_t before = 0;
		ASSERT_TRUE(QueryPerformanceCounter(before));
		// Two taps that overlap, and a tap of the first key again: none of it is seen by a poll
		ASSERT_TRUE(Backend::PressKey('J'));
		ASSERT_TRUE(Backend::PressKey('K'));
		ASSERT_TRUE(Backend::ReleaseKey('J'));
		ASSERT_TRUE(Backend::ReleaseKey('K'));
		ASSERT_TRUE(Backend::PressKey('J'));
		ASSERT_TRUE(Backend::ReleaseKey('J'));
		const std::vector<sInputTransition> seen = WaitForTransitions(6, 'J', 'K');
		ASSERT_EQ(seen.size(), 6u);
		const struct
		{
			std::int32_t code;
			bool isDown;
		} expected[] = { { 'J', true }, { 'K', true }, { 'J', false }, { 'K', false }, { 'J', true }, { 'J', false } };
		std::uint64_t previous = before;
		for (std::size_t i = 0; i < seen.size(); ++i)
		{
			EXPECT_EQ(seen[i].code, expected[i].code) << i;
			EXPECT_EQ(seen[i].isDown, expected[i].isDown) << i;
			EXPECT_GE(seen[i].ticks, previous) << i;
			previous = seen[i].ticks;
		}
		std::uint64_t after = 0;
		ASSERT_TRUE(QueryPerformanceCounter(after));
		EXPECT_LE(previous, after);
	}

	// Each key that Keyboard.h names comes back under its own code
	TEST_F(KeyTransitionContract, EachNamedKeyIsQueuedUnderItsOwnCode)
	{
		for (const std::int32_t key : { VirtualKeys::Back, VirtualKeys::Tab, VirtualKeys::Return, VirtualKeys::Shift, VirtualKeys::Control, VirtualKeys::Alt,
				 VirtualKeys::Escape, VirtualKeys::Space, VirtualKeys::PageUp, VirtualKeys::PageDown, VirtualKeys::End, VirtualKeys::Home, VirtualKeys::Left,
				 VirtualKeys::Up, VirtualKeys::Right, VirtualKeys::Down, VirtualKeys::Insert, VirtualKeys::Delete, VirtualKeys::Numpad0, VirtualKeys::Numpad9,
				 VirtualKeys::F1, VirtualKeys::F5, VirtualKeys::F12, std::int32_t{ '0' }, std::int32_t{ '9' }, std::int32_t{ 'A' }, std::int32_t{ 'Z' } })
		{
			ClearInputTransitions();
			ASSERT_TRUE(Backend::PressKey(key)) << key;
			ASSERT_TRUE(Backend::ReleaseKey(key)) << key;
			const std::vector<sInputTransition> seen = WaitForTransitions(2, key);
			ASSERT_EQ(seen.size(), 2u) << key;
			EXPECT_TRUE(seen[0].isDown) << key;
			EXPECT_FALSE(seen[1].isDown) << key;
		}
	}
}

// The keyboard state follows keys pressed for the whole system, on any thread
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/Keyboard.h"

#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;

	namespace
	{
		// The keys the game polls, the ends of the digit and letter ranges, and the other keys that
		// Keyboard.h names
		const std::int32_t s_keys[] = { VirtualKeys::Back, VirtualKeys::Return, VirtualKeys::Escape, VirtualKeys::Space, VirtualKeys::F5,
			'0', '1', '9', 'A', 'E', 'J', 'K', 'L', 'T', 'Z', VirtualKeys::Tab, VirtualKeys::Shift, VirtualKeys::Control, VirtualKeys::Alt,
			VirtualKeys::Left, VirtualKeys::Up, VirtualKeys::Right, VirtualKeys::Down, VirtualKeys::Insert, VirtualKeys::Delete, VirtualKeys::Home,
			VirtualKeys::End, VirtualKeys::PageUp, VirtualKeys::PageDown, VirtualKeys::F1, VirtualKeys::F12, VirtualKeys::Numpad0, VirtualKeys::Numpad9 };
	}

	class KeyboardContract : public cBackendTest
	{
	protected:
		void TearDown() override
		{
			// No key stays down for the tests after this one
			for (const std::int32_t key : s_keys)
			{
				Backend::ReleaseKey(key);
			}
			cBackendTest::TearDown();
		}
	};

	TEST_F(KeyboardContract, KeysReadDownWhilePressedOnEveryThread)
	{
		for (const std::int32_t key : s_keys)
		{
			ASSERT_TRUE(Backend::PressKey(key)) << key;
			// Bit 0 tells of the press, but not always by now on every backend
			EXPECT_EQ(GetAsyncKeyState(key) & 0x8000, 0x8000) << key;
			// Another key stays up
			const std::int32_t other = (key == 'K') ? 'J' : 'K';
			EXPECT_EQ(GetAsyncKeyState(other) & 0x8000, 0) << key;
			std::uint16_t onLoopThread = 0;
			std::thread loopThread([&] { onLoopThread = GetAsyncKeyState(key); });
			loopThread.join();
			EXPECT_EQ(onLoopThread & 0x8000, 0x8000) << key;

			ASSERT_TRUE(Backend::ReleaseKey(key)) << key;
			EXPECT_EQ(GetAsyncKeyState(key) & 0x8000, 0) << key;
		}
	}

	TEST_F(KeyboardContract, CodesWithoutAKeyAreNeverDown)
	{
		ASSERT_TRUE(Backend::PressKey('J'));
		ASSERT_TRUE(Backend::PressKey(VirtualKeys::Return));
		for (const std::int32_t code : { 0x07, 0xFF, -1, 0, 0x100 })
		{
			EXPECT_EQ(GetAsyncKeyState(code), 0) << code;
		}
	}
}

// The X11 backend's keyboard: refused codes, and readings of the whole keyboard that serve a thread's polls
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/Keyboard.h"
#include "tests/Support/EndToEnd.h"

#include <cerrno>
#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;

	class X11KeyboardTests : public cBackendTest
	{
	protected:
		void TearDown() override
		{
			// No key stays down for the tests after this one
			for (const std::int32_t key : { VirtualKeys::Back, VirtualKeys::Return, VirtualKeys::Escape, VirtualKeys::Space,
					 VirtualKeys::F5, std::int32_t{ '1' }, std::int32_t{ '9' }, std::int32_t{ 'A' }, std::int32_t{ 'J' }, std::int32_t{ 'Z' } })
			{
				m_x11.ReleaseKey(key);
			}
			cBackendTest::TearDown();
		}

		TestSupport::cX11Session m_x11;
	};

	TEST_F(X11KeyboardTests, CodesWithoutAKeyAreRefused)
	{
		for (const std::int32_t code : { -1, 0, 0x100 })
		{
			SetLastError(0);
			EXPECT_EQ(GetAsyncKeyState(code), 0) << code;
			EXPECT_EQ(GetLastError(), static_cast<std::uint32_t>(EINVAL)) << code;
		}
	}

	// A reading serves the thread's following polls of the states until it reads again; other threads
	// still ask the server. Bit 0 (the key events') is left out.
	TEST_F(X11KeyboardTests, AReadingAnswersTheThreadsPollsUntilTheNextReading)
	{
		ASSERT_TRUE(m_x11.IsOpen());
		std::uint16_t whileRead[4] = {};
		std::uint16_t elsewhere = 0xFFFF;
		std::thread pollingThread([&] {
			ASSERT_TRUE(m_x11.PressKey('J'));
			ReadKeyboardState();
			// Changes after the reading are not seen by this thread's polls...
			ASSERT_TRUE(m_x11.ReleaseKey('J'));
			ASSERT_TRUE(m_x11.PressKey(VirtualKeys::Space));
			whileRead[0] = GetAsyncKeyState('J');
			whileRead[1] = GetAsyncKeyState(VirtualKeys::Space);
			// ...but by a thread that did not read
			std::thread otherThread([&] { elsewhere = GetAsyncKeyState(VirtualKeys::Space); });
			otherThread.join();
			// The next reading sees them
			ReadKeyboardState();
			whileRead[2] = GetAsyncKeyState('J');
			whileRead[3] = GetAsyncKeyState(VirtualKeys::Space);
		});
		pollingThread.join();
		EXPECT_EQ(whileRead[0] & 0x8000, 0x8000);
		EXPECT_EQ(whileRead[1] & 0x8000, 0);
		EXPECT_EQ(elsewhere & 0x8000, 0x8000);
		EXPECT_EQ(whileRead[2] & 0x8000, 0);
		EXPECT_EQ(whileRead[3] & 0x8000, 0x8000);
	}
}

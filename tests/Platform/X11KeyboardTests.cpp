// The X11 backend's keyboard: refused codes, readings of the whole keyboard that serve a thread's
// polls, and which window has the keyboard focus
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Window.h"
#include "Engine/Platform/X11/X11Internal.h"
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

	// The window itself has the focus, or a window inside it; elsewhere, none, or the focus that
	// follows the pointer is not its
	TEST_F(X11KeyboardTests, AWindowHasTheKeyboardFocusOnlyWhileTheServerGivesItTheFocus)
	{
		ASSERT_TRUE(m_x11.IsOpen());
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		ShowWindow(window, ShowNormal);
		const ::Window native = X11::GetNativeWindow(window);
		EXPECT_FALSE(HasKeyboardFocus(nullptr));

		ASSERT_TRUE(m_x11.SetInputFocus(native));
		EXPECT_TRUE(HasKeyboardFocus(window));
		// A child of it that has the focus counts for it
		Display* const display = XOpenDisplay(nullptr);
		ASSERT_NE(display, nullptr);
		const ::Window child = XCreateSimpleWindow(display, native, 0, 0, 10, 10, 0, 0, 0);
		XMapWindow(display, child);
		XSync(display, False);
		ASSERT_TRUE(m_x11.SetInputFocus(child));
		EXPECT_TRUE(HasKeyboardFocus(window));

		XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
		XSync(display, False);
		EXPECT_FALSE(HasKeyboardFocus(window));
		XSetInputFocus(display, None, RevertToNone, CurrentTime);
		XSync(display, False);
		EXPECT_FALSE(HasKeyboardFocus(window));
		ASSERT_TRUE(m_x11.SetInputFocus(native));
		ASSERT_TRUE(DestroyWindow(window));
		EXPECT_FALSE(HasKeyboardFocus(window));
		// The focus back to how the server starts, for the tests after this one
		XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
		XDestroyWindow(display, child);
		XCloseDisplay(display);
	}
}

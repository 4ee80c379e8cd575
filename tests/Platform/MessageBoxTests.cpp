// The message box on the display: found by its caption, read through its properties, closed by keys or a click
#include "tests/Platform/X11TestFixture.h"

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/MessageBox.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <atomic>
#include <future>
#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;
	using TestSupport::cX11Session;
	using TestSupport::tWindowId;

	namespace
	{
		constexpr const char* Caption = "Message to User";

		std::future<void> ShowOnAnotherThread(const tWindow i_owner, const std::string& i_text)
		{
			return std::async(std::launch::async, [i_owner, i_text] { ShowMessageBox(i_owner, i_text.c_str(), Caption); });
		}

		// The box takes the keyboard focus once it is shown; keys pressed before that would be lost
		bool WaitForFocus(const cX11Session& i_x11, const tWindowId i_box)
		{
			return TestSupport::WaitUntil([&] { return i_x11.GetInputFocus() == i_box; }, 5000);
		}
	}

	enum class eCloseBy
	{
		Return,
		Escape,
		ClickOnOk,
		CloseBox,
	};
	class MessageBoxTests : public cX11Test, public ::testing::WithParamInterface<eCloseBy> {};

	TEST_P(MessageBoxTests, ShowsTheTextOwnedByTheWindowAndReturnsWhenClosed)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow owner = CreateTestWindow(recorder);
		ASSERT_NE(owner, nullptr);
		ShowWindow(owner, ShowNormal);
		const std::string text = "Initialization failed! (Check the log file for details.) This program will now exit.";
		std::future<void> shown = ShowOnAnotherThread(owner, text);

		cX11Session x11;
		const tWindowId box = x11.WaitForWindowByTitle(Caption, 5000);
		ASSERT_NE(box, 0u);
		EXPECT_EQ(x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), text);
		EXPECT_EQ(x11.GetWmName(box), std::string(Caption));
		const auto transientFor = x11.Get32BitProperty(box, "WM_TRANSIENT_FOR");
		ASSERT_TRUE(transientFor && (transientFor->size() == 1));
		EXPECT_EQ(static_cast<tWindowId>((*transientFor)[0]), X11::GetNativeWindow(owner));
		EXPECT_EQ(x11.Get32BitProperty(box, "_NET_WM_WINDOW_TYPE"), std::vector<std::uint32_t>{ x11.GetAtom("_NET_WM_WINDOW_TYPE_DIALOG") });
		EXPECT_EQ(x11.Get32BitProperty(box, "_NET_WM_STATE"), std::vector<std::uint32_t>{ x11.GetAtom("_NET_WM_STATE_MODAL") });
		ASSERT_TRUE(WaitForFocus(x11, box));
		// Still open: it waits for the user
		EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

		std::uint32_t width = 0, height = 0;
		ASSERT_TRUE(x11.GetClientSize(box, width, height));
		switch (GetParam())
		{
		case eCloseBy::Return: EXPECT_TRUE(x11.TapKey(VirtualKeys::Return, 30)); break;
		case eCloseBy::Escape: EXPECT_TRUE(x11.TapKey(VirtualKeys::Escape, 30)); break;
		// The OK button sits in the middle of the bottom edge
		case eCloseBy::ClickOnOk: EXPECT_TRUE(x11.ClickAt(box, static_cast<int>(width / 2), static_cast<int>(height) - 16 - 13)); break;
		case eCloseBy::CloseBox: EXPECT_TRUE(x11.SendCloseRequest(box)); break;
		}
		ASSERT_EQ(shown.wait_for(std::chrono::seconds(5)), std::future_status::ready);
		EXPECT_FALSE(x11.WindowExists(box));
		EXPECT_TRUE(DestroyWindow(owner));
	}

	INSTANTIATE_TEST_SUITE_P(CloseBy, MessageBoxTests,
		::testing::Values(eCloseBy::Return, eCloseBy::Escape, eCloseBy::ClickOnOk, eCloseBy::CloseBox));

	class MessageBoxLayoutTests : public cX11Test {};

	TEST_F(MessageBoxLayoutTests, LongLinesWrapAndLineBreaksMakeLines)
	{
		cX11Session x11;
		const auto measure = [&](const std::string& i_text, std::uint32_t& o_width, std::uint32_t& o_height, std::size_t& o_colors)
		{
			std::future<void> shown = ShowOnAnotherThread(nullptr, i_text);
			const tWindowId box = x11.WaitForWindowByTitle(Caption, 5000);
			ASSERT_NE(box, 0u);
			EXPECT_EQ(x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), i_text);
			// Without an owner there is nothing to be transient for
			EXPECT_FALSE(x11.Get32BitProperty(box, "WM_TRANSIENT_FOR"));
			ASSERT_TRUE(WaitForFocus(x11, box));
			ASSERT_TRUE(x11.GetClientSize(box, o_width, o_height));
			TestSupport::sImage image;
			// Drawn: background, mark, text and button make several colours
			ASSERT_TRUE(TestSupport::WaitUntil([&] { return x11.ReadPixels(box, image) && (image.CountDistinctColors() >= 4); }, 5000));
			o_colors = image.CountDistinctColors();
			EXPECT_TRUE(x11.TapKey(VirtualKeys::Return, 30));
			ASSERT_EQ(shown.wait_for(std::chrono::seconds(5)), std::future_status::ready);
		};

		std::uint32_t oneWidth = 0, oneHeight = 0, threeWidth = 0, threeHeight = 0, longWidth = 0, longHeight = 0;
		std::size_t colors = 0;
		measure("One line", oneWidth, oneHeight, colors);
		measure("One line\nTwo lines\n\tThree lines", threeWidth, threeHeight, colors);
		const std::string longLine = "FORMATTING ERROR! " + std::string(40, 'x') + " " + std::string(500, 'y');
		measure(longLine, longWidth, longHeight, colors);
		EXPECT_GT(colors, 3u);

		// Each "\n" starts a line of its own
		EXPECT_GT(threeHeight, oneHeight);
		// A line of 560 characters is wrapped into a box that fits on the screen, several lines high
		EXPECT_LE(longWidth, 800u);
		EXPECT_GT(longHeight, threeHeight);
	}

	TEST_F(MessageBoxLayoutTests, MessagesSentToTheShowingThreadAreStillAnswered)
	{
		// The box shown on the window's own thread, while another thread sends to that window
		sRecorder& recorder = NewRecorder();
		recorder.reply = 42;
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		std::atomic<std::intptr_t> reply{ -1 };
		std::thread helper([&] {
			cX11Session x11;
			const tWindowId box = x11.WaitForWindowByTitle(Caption, 5000);
			reply = SendMessage(window, 0x0400, 0, 0);
			if (box != 0)
			{
				WaitForFocus(x11, box);
				x11.TapKey(VirtualKeys::Return, 30);
			}
		});
		ShowMessageBox(window, "The renderer failed to wait for the application to submit data to be rendered.", Caption);
		helper.join();
		EXPECT_EQ(reply.load(), 42);
		EXPECT_TRUE(DestroyWindow(window));
	}
}

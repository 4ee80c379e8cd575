// The message box on the display: found by its caption, read through its properties, closed by keys or a click
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/MessageBox.h"
#include "Engine/Platform/X11/X11Internal.h"
#include "tests/Support/EndToEnd.h"

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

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

		// This process's box: other test programs may show boxes on the same display at the same time
		tWindowId WaitForOwnBox(const cX11Session& i_x11)
		{
			const auto processId = static_cast<std::uint32_t>(getpid());
			return i_x11.WaitForWindow([&](const tWindowId i_window)
				{ return (i_x11.GetProcessId(i_window) == processId) && (i_x11.GetTitle(i_window) == std::string(Caption)); },
				5000);
		}

		// Keys go to the window with the focus, which another program's box may take at any time:
		// the focus is given to the box right before each key, until the box has closed
		bool CloseByKey(cX11Session& io_x11, const tWindowId i_box, const std::int32_t i_key, const std::function<bool()>& i_isClosed)
		{
			for (int attempt = 0; attempt < 5; ++attempt)
			{
				if (io_x11.SetInputFocus(i_box))
				{
					io_x11.TapKey(i_key, 30);
				}
				if (TestSupport::WaitUntil(i_isClosed, 1000))
				{
					return true;
				}
			}
			return false;
		}

		// A box that a failed test left open would keep its thread (and the test) waiting for ever
		void MakeSureItCloses(cX11Session& io_x11, const tWindowId i_box, std::future<void>& io_shown)
		{
			if (io_shown.valid() && (io_shown.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
			{
				io_x11.SendCloseRequest(i_box);
				io_shown.wait_for(std::chrono::seconds(5));
			}
		}

		bool IsReady(std::future<void>& i_shown)
		{
			return i_shown.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
		}
	}

	enum class eCloseBy
	{
		Return,
		Escape,
		ClickOnOk,
		CloseBox,
	};
	class MessageBoxTests : public cBackendTest, public ::testing::WithParamInterface<eCloseBy> {};

	TEST_P(MessageBoxTests, ShowsTheTextOwnedByTheWindowAndReturnsWhenClosed)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow owner = CreateTestWindow(recorder);
		ASSERT_NE(owner, nullptr);
		ShowWindow(owner, ShowNormal);
		const std::string text = "Initialization failed! (Check the log file for details.) This program will now exit.";
		// The box takes the focus when it opens: other tests' keys must not go to it
		cX11Session x11;
		x11.LockInput();
		std::future<void> shown = ShowOnAnotherThread(owner, text);
		const tWindowId box = WaitForOwnBox(x11);
		ASSERT_NE(box, 0u);
		// The box sets its properties before it maps itself, but Xlib may send them in more than
		// one batch, so they are all there only once it is shown; it takes the keyboard focus then
		EXPECT_TRUE(TestSupport::WaitUntil([&] { return x11.IsWindowViewable(box); }, 5000));
		EXPECT_EQ(x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), text);
		EXPECT_EQ(x11.GetWmName(box), std::string(Caption));
		const auto transientFor = x11.Get32BitProperty(box, "WM_TRANSIENT_FOR");
		ASSERT_TRUE(transientFor && (transientFor->size() == 1));
		EXPECT_EQ(static_cast<tWindowId>((*transientFor)[0]), X11::GetNativeWindow(owner));
		EXPECT_EQ(x11.Get32BitProperty(box, "_NET_WM_WINDOW_TYPE"), std::vector<std::uint32_t>{ x11.GetAtom("_NET_WM_WINDOW_TYPE_DIALOG") });
		EXPECT_EQ(x11.Get32BitProperty(box, "_NET_WM_STATE"), std::vector<std::uint32_t>{ x11.GetAtom("_NET_WM_STATE_MODAL") });
		// Still open: it waits for the user
		EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

		std::uint32_t width = 0, height = 0;
		ASSERT_TRUE(x11.GetClientSize(box, width, height));
		const auto isClosed = [&] { return IsReady(shown); };
		switch (GetParam())
		{
		case eCloseBy::Return: EXPECT_TRUE(CloseByKey(x11, box, VirtualKeys::Return, isClosed)); break;
		case eCloseBy::Escape: EXPECT_TRUE(CloseByKey(x11, box, VirtualKeys::Escape, isClosed)); break;
		// The OK button sits in the middle of the bottom edge
		case eCloseBy::ClickOnOk:
			EXPECT_TRUE(x11.ClickAt(box, static_cast<int>(width / 2), static_cast<int>(height) - 16 - 13));
			EXPECT_TRUE(TestSupport::WaitUntil(isClosed, 5000));
			break;
		case eCloseBy::CloseBox:
			EXPECT_TRUE(x11.SendCloseRequest(box));
			EXPECT_TRUE(TestSupport::WaitUntil(isClosed, 5000));
			break;
		}
		MakeSureItCloses(x11, box, shown);
		EXPECT_FALSE(x11.WindowExists(box));
		EXPECT_TRUE(DestroyWindow(owner));
	}

	INSTANTIATE_TEST_SUITE_P(CloseBy, MessageBoxTests,
		::testing::Values(eCloseBy::Return, eCloseBy::Escape, eCloseBy::ClickOnOk, eCloseBy::CloseBox));

	class MessageBoxLayoutTests : public cBackendTest {};

	TEST_F(MessageBoxLayoutTests, LongLinesWrapAndLineBreaksMakeLines)
	{
		cX11Session x11;
		x11.LockInput();
		const auto measure = [&](const std::string& i_text, std::uint32_t& o_width, std::uint32_t& o_height, std::size_t& o_colors)
		{
			std::future<void> shown = ShowOnAnotherThread(nullptr, i_text);
			const tWindowId box = WaitForOwnBox(x11);
			ASSERT_NE(box, 0u);
			EXPECT_EQ(x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"), i_text);
			// Without an owner there is nothing to be transient for
			EXPECT_FALSE(x11.Get32BitProperty(box, "WM_TRANSIENT_FOR"));
			EXPECT_TRUE(x11.GetClientSize(box, o_width, o_height));
			TestSupport::sImage image;
			// Drawn: background, mark, text and button make several colours
			EXPECT_TRUE(TestSupport::WaitUntil([&] { return x11.ReadPixels(box, image) && (image.CountDistinctColors() >= 4); }, 5000));
			o_colors = image.CountDistinctColors();
			EXPECT_TRUE(x11.SendCloseRequest(box));
			MakeSureItCloses(x11, box, shown);
			EXPECT_TRUE(IsReady(shown));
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
		std::atomic<bool> isClosed{ false };
		cX11Session lock;
		lock.LockInput();
		std::thread helper([&] {
			cX11Session x11;
			const tWindowId box = WaitForOwnBox(x11);
			reply = SendMessage(window, 0x0400, 0, 0);
			if (box != 0)
			{
				// By key if it can; else closed by force, so that the test fails instead of hanging
				if (!CloseByKey(x11, box, VirtualKeys::Return, [&] { return isClosed.load(); }))
				{
					x11.SendCloseRequest(box);
				}
			}
		});
		ShowMessageBox(window, "The renderer failed to wait for the application to submit data to be rendered.", Caption);
		isClosed = true;
		helper.join();
		EXPECT_EQ(reply.load(), 42);
		EXPECT_TRUE(DestroyWindow(window));
	}
}

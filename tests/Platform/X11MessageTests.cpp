// The X11 backend's titles and close requests, checked against what the X server holds
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Platform/X11/X11Internal.h"
#include "tests/Support/EndToEnd.h"

#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;
	using TestSupport::cX11Session;

	class X11MessageTests : public cBackendTest {};

	TEST_F(X11MessageTests, AnotherThreadSetsTheTitleWhileTheWindowsThreadIsBusy)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		ShowWindow(window, ShowNormal);
		const ::Window native = X11::GetNativeWindow(window);
		const std::string title = "Input Buffering  |  Mode: In the air  \xE2\x80\x94 \xC3\xBC";

		bool isSet = false;
		// The window's own thread isn't pumping messages meanwhile: the title needs nothing of it
		std::thread loopThread([&] {
			const tWindow found = FindWindowByClass(m_className.c_str());
			isSet = SetWindowTextWithTimeout(found, title.c_str(), 1000);
			ForgetFoundWindow(found);
		});
		loopThread.join();
		cX11Session x11;
		EXPECT_TRUE(isSet);
		EXPECT_EQ(x11.GetStringProperty(native, "_NET_WM_NAME"), title);
		EXPECT_EQ(x11.GetWmName(native), title);
		EXPECT_TRUE(DestroyWindow(window));
	}

	TEST_F(X11MessageTests, SetTextSetsTheTitleAndLeavesTheWindowsEventsAlone)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		const ::Window native = X11::GetNativeWindow(window);
		cX11Session x11;

		ASSERT_TRUE(SetWindowTextWithTimeout(window, "by handle", 100));
		EXPECT_EQ(x11.GetTitle(native), std::string("by handle"));
		// SetText through the procedure's default handling
		EXPECT_NE(SendMessage(window, Messages::SetText, 0, reinterpret_cast<std::intptr_t>("by message")), 0);
		EXPECT_EQ(x11.GetTitle(native), std::string("by message"));
		// The window's events were left alone: its close box still arrives
		ASSERT_TRUE(x11.SendCloseRequest(native));
		const std::vector<sMessage> messages = PumpMessages(5000);
		ASSERT_FALSE(messages.empty());
		EXPECT_EQ(messages.front().message, Messages::Close);
	}
}

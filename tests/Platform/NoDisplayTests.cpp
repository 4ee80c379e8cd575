// Without a display: every call that needs one fails with NoDisplay, and a message box goes to
// standard error
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/MessageBox.h"
#include "tests/Support/EndToEnd.h"

#include <cstdlib>
#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;

	// Takes DISPLAY away from the whole process for the length of one function, then checks what
	// the platform calls left behind. Results are gathered on the helper thread and judged on the
	// test's thread after the join, once DISPLAY is back.
	class NoDisplayTests : public cBackendTest
	{
	protected:
		// Runs the function on a fresh thread (which has no connection yet) while DISPLAY is unset
		template <typename tFunction>
		void RunWithoutDisplay(const tFunction& i_function)
		{
			// Copied into a string, because the pointer from getenv need not survive unsetenv.
			const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
			unsetenv("DISPLAY");
			std::thread withoutDisplay(i_function);
			// Joined before DISPLAY is restored, so the function never sees it set, and the locals
			// it captured by reference outlive it.
			withoutDisplay.join();
			setenv("DISPLAY", display.c_str(), 1);
		}
	};

	TEST_F(NoDisplayTests, CallsThatNeedADisplayFailWithNoDisplay)
	{
		ASSERT_NE(RegisterTestClass(), 0);
		sRecorder& recorder = NewRecorder();
		struct sFailure
		{
			const char* call;
			bool failed;
			std::uint32_t error;
		};
		std::vector<sFailure> failures;
		bool quitArrived = false;
		RunWithoutDisplay([&] {
			const auto record = [&](const char* const i_call, const bool i_failed)
			{
				// The call ran while the arguments were evaluated, so its error is still there;
				// clearing it afterwards keeps one call's NoDisplay from passing for the next
				// one's.
				failures.push_back({ i_call, i_failed, GetLastError() });
				SetLastError(0);
			};
			record("CreateWindow", CreateWindow(m_class, "no display", eWindowStyle::Main, GetProgramInstance(), &recorder) == nullptr);
			// 0 also means a key that isn't pressed, so only the error code proves the failure.
			record("GetAsyncKeyState", GetAsyncKeyState(VirtualKeys::Escape) == 0);
			ReadKeyboardState();
			record("GetAsyncKeyState after ReadKeyboardState", GetAsyncKeyState(VirtualKeys::Escape) == 0);
			record("FindWindowByClass", FindWindowByClass(m_className.c_str()) == nullptr);
			// The message loop itself needs no display
			PostQuitMessage(3);
			sMessage message;
			quitArrived = PeekMessage(message) && (message.message == Messages::Quit) && (message.wParam == 3);
		});
		ASSERT_EQ(failures.size(), 4u);
		for (const sFailure& failure : failures)
		{
			EXPECT_TRUE(failure.failed) << failure.call;
			EXPECT_EQ(failure.error, ErrorCodes::NoDisplay) << failure.call;
		}
		// Creation failed before the window procedure got any message.
		EXPECT_TRUE(recorder.seen.empty());
		EXPECT_TRUE(quitArrived);
	}

	TEST_F(NoDisplayTests, AMessageBoxGoesToStandardError)
	{
		::testing::internal::CaptureStderr();
		RunWithoutDisplay([] {
			ShowMessageBox(nullptr, "Initialization failed! (Check the log file for details.) This program will now exit.", "Message to User");
		});
		EXPECT_EQ(::testing::internal::GetCapturedStderr(),
			"Message to User: Initialization failed! (Check the log file for details.) This program will now exit.\n");
	}
}

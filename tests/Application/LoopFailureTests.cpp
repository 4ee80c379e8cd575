// A loop thread whose wait for a submit slot fails. In a process of its own: the hand-over's
// events are never created here, which is what makes the wait fail.
#include "cTestApplication.h"

#include "../Foundation/TestDirectory.h"
#include "Engine/Application/ApplicationLoop.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Foundation/Sync/cThread.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"

#include <gtest/gtest.h>

namespace
{
	using namespace quellon;

	TEST(LoopFailureTest, AFailedWaitForASubmitSlotIsReportedAndClosesTheMainWindowWithExitCode1)
	{
		Tests::cTestDirectory directory;
		Platform::Test::Reset();
		Tests::cTestApplication application;
		ASSERT_EQ(application.CreateMainWindow(), ResultCodes::Success);
		Sync::cThread loopThread;
		ASSERT_EQ(loopThread.Start(&application, Application::ApplicationLoopThreadEntry), ResultCodes::Success);

		// The main thread waits for a frame that never comes, the way the renderer waits: only
		// the close sent by the ended loop can release it (the time-out is only a safety net)
		Sync::cEvent frameThatNeverComes;
		ASSERT_EQ(frameThatNeverComes.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled), ResultCodes::Success);
		frameThatNeverComes.WaitWhileHandlingSentMessages(20000);

		ASSERT_TRUE(Platform::IsQuitPending()) << "the wait ran out instead of being released";
		Platform::sMessage message;
		ASSERT_TRUE(Platform::PeekMessage(message));
		EXPECT_EQ(message.message, Platform::Messages::Quit);
		EXPECT_EQ(static_cast<std::int32_t>(message.wParam), 1);
		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(application.GetMainWindow(), nullptr);
		ASSERT_EQ(loopThread.WaitForExit(5000), ResultCodes::Success);

		const auto iterations = application.GetIterations();
		ASSERT_EQ(iterations.size(), 1u);
		EXPECT_EQ(iterations[0].calls, "TI") << "nothing submitted";
		const auto boxes = Platform::Test::GetMessageBoxes();
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].text, "Something unexpected went wrong and rendering can't continue (the application will now exit)");
		Log::CleanUp();
		const auto lines = Tests::ReadLogLines();
		EXPECT_TRUE(Tests::HasLineStartingWith(lines, "Failed to wait for graphics data for a new frame to be submittable"));
	}
}

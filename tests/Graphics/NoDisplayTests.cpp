// On the display-less test backend the renderer's start-up fails cleanly, and the hand-over works
// without any OpenGL

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/sRenderData.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Window.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	using namespace quellon;

	TEST(RendererWithoutDisplay, InitializeFailsWithTheHiddenWindowsReasonAndLeavesNothingBehind)
	{
		const Tests::cTestDirectory directory;
		Platform::Test::Reset();
		ASSERT_EQ(Log::Initialize(), ResultCodes::Success);

		Graphics::sInitializationParameters parameters;
		EXPECT_EQ(Graphics::Initialize(parameters), ResultCodes::Failure);
		EXPECT_EQ(Graphics::CleanUp(), ResultCodes::Success);
		// The hidden window and its class were destroyed on the way out
		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u);

		Log::CleanUp();
		const std::string log = Tests::ReadLog();
		EXPECT_NE(log.find(QUELLON_PLATFORM_NAME " failed to get the hidden OpenGL device context"), std::string::npos) << log;
	}

	TEST(RendererWithoutDisplay, TheHandOverPassesFramesWithoutAContext)
	{
		Platform::Test::Reset();
		ASSERT_EQ(Graphics::InitializeFrameHandOver(), ResultCodes::Success);
		ASSERT_EQ(Graphics::WaitForSubmitSlot(0), ResultCodes::Success);
		Graphics::SetClearColor(0.25f, 0.5f, 0.75f);
		Graphics::SetElapsedTime(2.0f, 1.5f);
		// Only one frame ahead: the slot is taken until the main thread takes the frame
		EXPECT_EQ(Graphics::WaitForSubmitSlot(0), ResultCodes::TimedOut);
		ASSERT_EQ(Graphics::SignalFrameSubmitted(), ResultCodes::Success);

		Graphics::sRenderData* const frame = Graphics::TakeSubmittedFrame();
		ASSERT_NE(frame, nullptr);
		EXPECT_EQ(frame->clearColor.blue, 0.75f);
		EXPECT_EQ(frame->frameConstants.realSecondsElapsed, 2.0f);
		EXPECT_EQ(frame->frameConstants.simulationSecondsElapsed, 1.5f);
		EXPECT_EQ(frame->drawCallCount, 0u);
		EXPECT_EQ(Graphics::WaitForSubmitSlot(0), ResultCodes::Success);
		// The loop thread now fills the other record
		Graphics::SetClearColor(1.0f, 1.0f, 1.0f);
		EXPECT_EQ(frame->clearColor.blue, 0.75f);
	}
}

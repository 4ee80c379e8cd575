// On the display-less test backend the renderer's start-up fails cleanly, and the hand-over works
// without any OpenGL

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/sRenderData.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
	using namespace quellon;

	TEST(RendererWithoutDisplay, InitializeFailsWithTheHiddenWindowsReasonAndLeavesNothingBehind)
	{
		const auto directory = std::filesystem::temp_directory_path() /
			("quellon-graphics-nodisplay-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
		std::filesystem::create_directories(directory);
		const auto previous = std::filesystem::current_path();
		std::filesystem::current_path(directory);
		Platform::Test::Reset();
		ASSERT_EQ(Log::Initialize(), ResultCodes::Success);

		Graphics::sInitializationParameters parameters;
		EXPECT_EQ(Graphics::Initialize(parameters), ResultCodes::Failure);
		EXPECT_EQ(Graphics::CleanUp(), ResultCodes::Success);
		// The hidden window and its class were destroyed on the way out
		EXPECT_EQ(Platform::Test::GetWindowCount(), 0u);
		EXPECT_EQ(Platform::Test::GetWindowClassCount(), 0u);

		Log::CleanUp();
		std::stringstream log;
		{
			// Closed again before the directory goes (Windows removes no open file)
			std::ifstream file("quellon.log");
			log << file.rdbuf();
		}
		EXPECT_NE(log.str().find(QUELLON_PLATFORM_NAME " failed to get the hidden OpenGL device context"), std::string::npos) << log.str();
		std::filesystem::current_path(previous);
		std::filesystem::remove_all(directory);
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

// The title text an application sets at run time, from its loop thread
#include "cTestApplication.h"

#include "tests/Foundation/TestDirectory.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	using namespace quellon;

	class TitleTest : public ::testing::Test
	{
	protected:
		void SetUp() override { Platform::Test::Reset(); }
		void TearDown() override
		{
			Log::CleanUp();
			Platform::Test::Reset();
		}

		// On a thread of its own, as the loop thread calls it
		bool SetFromAnotherThread(const char* const i_text)
		{
			bool isSet = false;
			std::thread([&] { isSet = m_application.SetTitleText(i_text); }).join();
			return isSet;
		}
		std::string GetTitle()
		{
			Platform::Test::sWindowState state;
			return Platform::Test::GetWindowState(m_application.GetMainWindow(), state) ? state.title : "(no window)";
		}

		Tests::cTestDirectory m_directory;
		Tests::cTestApplication m_application;
	};

	TEST_F(TitleTest, TheTitleIsSetFromTheLoopThreadAndARefusalChangesNothing)
	{
		// No window yet
		EXPECT_FALSE(SetFromAnotherThread("Score 1"));
		ASSERT_EQ(m_application.CreateMainWindow(), ResultCodes::Success);
		EXPECT_EQ(GetTitle(), Tests::TestWindowTitle);

		EXPECT_TRUE(SetFromAnotherThread("Score 12 \xE2\x80\x94 level 3"));
		EXPECT_EQ(GetTitle(), "Score 12 \xE2\x80\x94 level 3");
		// The main thread may set it too
		EXPECT_TRUE(m_application.SetTitleText("Paused"));
		EXPECT_EQ(GetTitle(), "Paused");

		// A null text, and a main thread that doesn't answer in time, leave the title as it was
		EXPECT_FALSE(SetFromAnotherThread(nullptr));
		Platform::Test::SetTitleTimesOut(true);
		EXPECT_FALSE(SetFromAnotherThread("Score 13"));
		Platform::Test::SetTitleTimesOut(false);
		EXPECT_EQ(GetTitle(), "Paused");
		EXPECT_EQ(Platform::Test::GetTitlesSet(), (std::vector<std::string>{ "Score 12 \xE2\x80\x94 level 3", "Paused" }));

		// Once the window is gone, nothing is set
		EXPECT_TRUE(Platform::DestroyWindow(m_application.GetMainWindow()));
		EXPECT_FALSE(SetFromAnotherThread("Score 14"));
		EXPECT_EQ(Platform::Test::GetTitlesSet().size(), 2u);
	}
}

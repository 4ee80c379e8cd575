// The real program on its own X display, played through real key presses: the title follows every
// change of the status line, the log tells the story of each press in order, Escape ends it with 0

#include "tests/Game/StatusLine.h"
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/LogExpectations.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace
{
	using namespace quellon::TestSupport;
	using quellon::GameTests::Status;

	// Generous, for the sanitizer builds and a software renderer on a busy machine
	constexpr std::uint32_t s_changeTimeout = 10000;
	constexpr std::int32_t s_return = 0x0D, s_space = 0x20, s_backspace = 0x08;

	class GameEndToEnd : public cEndToEndTest
	{
	protected:
		GameEndToEnd() : cEndToEndTest({ .hasTerminal = true }) {}

		void SetUp() override
		{
			ASSERT_NO_FATAL_FAILURE(cEndToEndTest::SetUp());
			ASSERT_TRUE(StartProgram());
			ASSERT_TRUE(WaitForWindow());
			ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
		}

		// Holds the key until the title reads the text
		void TapAndExpectTitle(const std::int32_t i_key, const std::string& i_title)
		{
			EXPECT_TRUE(HoldKeyUntil(i_key, [&] { return m_x11.GetTitle(m_window).value_or("") == i_title; }, s_changeTimeout))
				<< "title: " << m_x11.GetTitle(m_window).value_or("(none)") << "\nexpected: " << i_title;
		}

	};
}

TEST_F(GameEndToEnd, KeysDriveTheRulesTheTitleFollowsAndEscapeEndsTheProgram)
{
	// The first status line replaces the window's title
	EXPECT_TRUE(WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("") == Status("Free", "-", "off", "step"); }, StartTimeoutMilliseconds))
		<< m_x11.GetTitle(m_window).value_or("(none)");

	// Step run mode, Attacking: three presses wait, the dodge throws the attacks away, Enter empties the buffer
	TapAndExpectTitle('2', Status("Attacking", "attack ends", "off", "step"));
	for (const std::int32_t key : { std::int32_t{ 'J' }, std::int32_t{ 'K' }, s_space, std::int32_t{ 'L' }, s_return, s_backspace })
	{
		ASSERT_TRUE(PressGameKey(key));
	}

	// Live run mode, in the air: the press waits, comes out at the landing, and the player is free again
	TapAndExpectTitle('T', Status("Attacking", "attack ends", "on", "live"));
	TapAndExpectTitle('3', Status("In the air", "land", "on", "live"));
	ASSERT_TRUE(PressGameKey('J'));
	// The landing after 0.45 s, then the light attack's 0.35 s
	EXPECT_TRUE(WaitUntil([&] { return CountInLogSoFar("The action ended and the buffer is empty") > 0; }, KeySeenTimeoutMilliseconds));
	TapAndExpectTitle('E', Status("In the air", "land", "off", "live"));

	ASSERT_TRUE(EndWithEscape());
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	EXPECT_EQ(m_program->GetExitCode(), 0);

	const auto log = ReadLog();
	ExpectLinesInOrder(log, {
		"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
		"LightAttack waits for the attack to end (buffered: LightAttack)",
		"HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)",
		"Jump waits for the attack to end (buffered: LightAttack, HeavyAttack, Jump)",
		"LightAttack was pressed before the dodge and was thrown away",
		"HeavyAttack was pressed before the dodge and was thrown away",
		"Output: Dodge (a dodge cuts the attack short)",
		"The attack ended. Buffered: Jump",
		"Output: Jump (highest priority left in the buffer)",
		"Pressed: LightAttack, HeavyAttack, Jump, Dodge",
		"Output:  Dodge, Jump",
		"Cleared",
		"Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)",
		"Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)",
		"LightAttack waits for the landing (buffered: LightAttack)",
		"Output: LightAttack (the previous action ended)",
		"The action ended and the buffer is empty, so the player is free",
		"Expiry is now OFF",
	});
	// Nothing about missing inputs: the shipped table has all four
	for (const auto& line : log)
	{
		EXPECT_THAT(line, testing::Not(testing::StartsWith("There is no input named"))) << line;
		EXPECT_THAT(line, testing::Not(testing::StartsWith("The input buffer file"))) << line;
	}
}

namespace
{
	// Frames paced at 60 a second (settings.ini's frameRate), as on a display with vertical sync:
	// every tap between two frames must still be a press
	class GameEndToEndTaps : public cEndToEndTest
	{
	protected:
		GameEndToEndTaps() : cEndToEndTest({ .hasTerminal = true }) {}

		void SetUp() override
		{
			ASSERT_NO_FATAL_FAILURE(cEndToEndTest::SetUp());
			ASSERT_TRUE(WriteTextFile(GetDirectory() + "/settings.ini", "frameRate = 60\n"));
			ASSERT_TRUE(StartProgram());
			ASSERT_TRUE(WaitForWindow());
			ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeoutMilliseconds));
			// The loop runs once the status line is in the title
			ASSERT_TRUE(WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("") == Status("Free", "-", "off", "step"); }, StartTimeoutMilliseconds))
				<< m_x11.GetTitle(m_window).value_or("(none)");
		}

		// Down and up within about a millisecond, far shorter than a frame
		void TapQuickly(const std::int32_t i_key)
		{
			ASSERT_TRUE(m_x11.PressKey(i_key));
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			ASSERT_TRUE(m_x11.ReleaseKey(i_key));
		}
	};
}

TEST_F(GameEndToEndTaps, EveryTapIsAPressAtAnyMomentOfTheFrame)
{
	constexpr std::size_t tapCount = 40;
	const std::string pressLine = "Output: LightAttack (the player is free)";
	// At random moments: a gap of 5 to 45 ms after each tap falls anywhere in the next frames
	const unsigned seed = std::random_device{}();
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	std::uniform_int_distribution<int> gapMilliseconds(5, 45);
	for (std::size_t tap = 0; tap < tapCount; ++tap)
	{
		ASSERT_NO_FATAL_FAILURE(TapQuickly('J'));
		std::this_thread::sleep_for(std::chrono::milliseconds(gapMilliseconds(random)));
	}
	EXPECT_TRUE(WaitUntil([&] { return CountInLogSoFar(pressLine) >= tapCount; }, KeySeenTimeoutMilliseconds)) << CountInLogSoFar(pressLine);

	// In Attacking, J and K within one frame: both wait, J's first
	EXPECT_TRUE(HoldKeyUntil('2', [&] { return m_x11.GetTitle(m_window).value_or("") == Status("Attacking", "attack ends", "off", "step"); }, s_changeTimeout));
	ASSERT_TRUE(m_x11.PressKey('J'));
	ASSERT_TRUE(m_x11.PressKey('K'));
	ASSERT_TRUE(m_x11.ReleaseKey('J'));
	ASSERT_TRUE(m_x11.ReleaseKey('K'));
	const std::string heavyWaits = "HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)";
	EXPECT_TRUE(WaitUntil([&] { return CountInLogSoFar(heavyWaits) > 0; }, KeySeenTimeoutMilliseconds));

	ASSERT_TRUE(EndWithEscape());
	ASSERT_TRUE(m_program->WaitForExit(s_changeTimeout));
	EXPECT_EQ(m_program->GetExitCode(), 0);

	const auto log = ReadLog();
	EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), pressLine)), tapCount);
	ExpectLinesInOrder(log, { "Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
		"LightAttack waits for the attack to end (buffered: LightAttack)", heavyWaits });
	for (const auto& line : log)
	{
		EXPECT_THAT(line, testing::Not(testing::HasSubstr("were lost"))) << line;
		EXPECT_THAT(line, testing::Not(testing::StartsWith("Keys are only polled"))) << line;
	}
}

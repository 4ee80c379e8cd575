// The real program and a small application, each ended from one state: the close box, Escape
// (held down until the end), X held down for an exit with a code, a close while the main thread
// waits for a frame, and a close while the loop waits for a submit slot. Each must end with the
// right exit code and a closed log. The time from the request to the window's end and to the
// process's end is printed; the window must be gone within a second, and the process must end
// within a bound that stays safe on a loaded machine.
#include "tests/Support/EndToEndTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;
	using tClock = std::chrono::steady_clock;

	// The process's own end: clean-up, the context and the log. Generous for sanitizer builds on a
	// busy 2-core machine; the printed figures are the measurement.
	constexpr std::uint32_t s_exitBoundMilliseconds = 5000;
	constexpr std::uint32_t s_windowBoundMilliseconds = 1000;

	enum class eEnding
	{
		CloseBox,
		EscapeHeld,
		XHeld,
	};

	struct sShutdownCase
	{
		const char* name;
		bool isGame;
		std::vector<std::string> arguments;
		eEnding ending;
		int exitCode;
		// How long the program runs in its state before it is ended
		std::uint32_t settleMilliseconds;
	};

	void PrintTo(const sShutdownCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class ShutdownTest : public cEndToEndTest, public ::testing::WithParamInterface<sShutdownCase> {};

	long long Milliseconds(const tClock::duration i_duration)
	{
		return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(i_duration).count());
	}

	TEST_P(ShutdownTest, EndsPromptlyWithItsExitCodeAndAClosedLog)
	{
		const auto& testCase = GetParam();
		const std::string program = testCase.isGame ? GetProgramPath() : std::string(QUELLON_FRAMEWORK_TEST_APPLICATION);
		ASSERT_TRUE(StartProgram(program, testCase.arguments));
		ASSERT_TRUE(WaitForWindow(testCase.isGame ? GameWindowClass : ApplicationWindowClass));
		ASSERT_TRUE(WaitUntil([&] { return m_x11.IsWindowViewable(m_window); }, StartTimeoutMilliseconds));
		if (testCase.isGame)
		{
			// The status line in the title says that the loop runs
			ASSERT_TRUE(WaitForTitleStart("Input Buffering"));
		}
		else
		{
			// A frame has been drawn, so the loop and the renderer both run
			sImage image;
			ASSERT_TRUE(WaitUntil([&] { return m_x11.ReadPixels(m_window, image) && image.CountPixelsNear({ 0, 128, 255 }, 2) > 0; }, StartTimeoutMilliseconds));
		}
		WaitUntil([] { return false; }, testCase.settleMilliseconds);

		std::int32_t heldKey = 0;
		const auto requested = tClock::now();
		switch (testCase.ending)
		{
		case eEnding::CloseBox:
			ASSERT_TRUE(m_x11.SendCloseRequest(m_window));
			break;
		case eEnding::EscapeHeld:
			heldKey = EscapeKey;
			break;
		case eEnding::XHeld:
			heldKey = 'X';
			break;
		}
		if (heldKey != 0)
		{
			ASSERT_TRUE(m_x11.PressKey(heldKey));
		}
		const bool isWindowGone = WaitUntil([&] { return !m_x11.WindowExists(m_window); }, s_exitBoundMilliseconds, 5);
		const auto windowGone = tClock::now();
		const bool hasEnded = m_program->WaitForExit(s_exitBoundMilliseconds);
		const auto ended = tClock::now();
		if (heldKey != 0)
		{
			m_x11.ReleaseKey(heldKey);
		}
		std::printf("%s: window gone after %lld ms, process ended after %lld ms\n", testCase.name, Milliseconds(windowGone - requested),
			Milliseconds(ended - requested));
		ASSERT_TRUE(isWindowGone);
		EXPECT_LE(Milliseconds(windowGone - requested), s_windowBoundMilliseconds);
		ASSERT_TRUE(hasEnded) << "still running " << s_exitBoundMilliseconds << " ms after the request";
		EXPECT_EQ(m_program->GetExitCode(), testCase.exitCode) << m_program->GetStandardError();
		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
	}

	INSTANTIATE_TEST_SUITE_P(States, ShutdownTest,
		::testing::Values(
			sShutdownCase{ "GameCloseBox", true, {}, eEnding::CloseBox, 0, 300 },
			sShutdownCase{ "GameEscapeHeld", true, {}, eEnding::EscapeHeld, 0, 300 },
			sShutdownCase{ "ExitWithCodeFromTheLoop", false, { "--exit-code", "5" }, eEnding::XHeld, 5, 300 },
			// Each iteration takes 400 ms, so the main thread is almost always waiting for a frame
			sShutdownCase{ "CloseWhileTheMainThreadWaitsForAFrame", false, { "--slow-update", "400" }, eEnding::CloseBox, 0, 1000 },
			// A frame of nearly the whole screen is slow to draw in software, so the loop is almost always
			// waiting for a submit slot
			sShutdownCase{ "CloseWhileTheLoopWaitsForASubmitSlot", false, { "--size", "1800", "1100" }, eEnding::CloseBox, 0, 1000 },
			sShutdownCase{ "ExitFromTheLoopWhileItWaitsForASubmitSlot", false, { "--size", "1800", "1100", "--exit-code", "3" }, eEnding::XHeld,
				3, 1000 }),
		[](const ::testing::TestParamInfo<sShutdownCase>& i_info) { return std::string(i_info.param.name); });
}

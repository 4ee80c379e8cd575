// The real program and a small application of the framework's own, each started in a fresh working
// directory on an X display: the window it opens, how it ends, its exit code and its log (failed
// starts are in tests/Faults)
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/LogExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <tuple>
#include <ostream>

namespace
{
	using namespace quellon::TestSupport;

	// Generous, for the sanitizer builds and a software renderer on a busy machine
	constexpr std::uint32_t s_endTimeout = 15000;

	class EndToEndTest : public cEndToEndTest
	{
	protected:
		// The main window once it is shown: it is found as soon as it exists, but is sized first
		::testing::AssertionResult WaitForShownWindow(const char* const i_className)
		{
			auto found = WaitForWindow(i_className);
			// Under Wine the client area has an X window of its own once OpenGL is set up on it
			std::uint32_t width = 0, height = 0;
			if (found && !WaitUntil([&] { return m_x11.IsWindowViewable(m_window) && m_x11.GetClientSize(m_window, width, height); }, StartTimeoutMilliseconds))
			{
				found = ::testing::AssertionFailure() << "the window wasn't shown\n" << m_program->GetStandardError();
			}
			return found;
		}
	};

	// settings.ini
	//=============

	struct sSettingsCase
	{
		const char* name;
		// No file when empty; a directory of that name when isDirectory
		std::optional<std::string> contents;
		bool isDirectory;
		// 0: not checked (the X server caps a window at 32767 pixels)
		std::uint32_t width, height;
		std::vector<std::string> lines;
	};

	void PrintTo(const sSettingsCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class SettingsEndToEndTest : public EndToEndTest, public ::testing::WithParamInterface<sSettingsCase> {};

	TEST_P(SettingsEndToEndTest, TheClientAreaFollowsTheSettingsAndTheCloseBoxEndsWithZero)
	{
		const auto& testCase = GetParam();
		const std::string settingsPath = GetDirectory() + "/settings.ini";
		if (testCase.isDirectory)
		{
			ASSERT_TRUE(std::filesystem::create_directory(settingsPath));
		}
		else if (testCase.contents)
		{
			ASSERT_TRUE(WriteTextFile(settingsPath, *testCase.contents));
		}
		ASSERT_TRUE(StartProgram());
		ASSERT_TRUE(WaitForShownWindow(GameWindowClass));
		std::uint32_t width = 0, height = 0;
		ASSERT_TRUE(m_x11.GetClientSize(m_window, width, height));
		if (testCase.width != 0)
		{
			EXPECT_EQ(width, testCase.width);
		}
		EXPECT_EQ(height, testCase.height);

		ASSERT_TRUE(m_x11.SendCloseRequest(m_window));
		ASSERT_TRUE(m_program->WaitForExit(s_endTimeout));
		EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
		const auto log = ReadLog();
		ExpectLineStartsInOrder(log, testCase.lines);
		ExpectLineStartsInOrder(log, { "The application was successfully initialized" });
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
	}

	const std::string s_settingsFile = "The user settings file settings.ini specifies a ";

	INSTANTIATE_TEST_SUITE_P(Settings, SettingsEndToEndTest,
		::testing::Values(
			sSettingsCase{ "NoFile", std::nullopt, false, 1280, 960,
				{ "The user settings file \"settings.ini\" doesn't exist. Using default settings instead.", "Set main window resolution to 1280 x 960" } },
			sSettingsCase{ "WidthAndHeight", "resolutionWidth = 800\nresolutionHeight = 600\n", false, 800, 600,
				{ "User settings defined resolution width of 800", "User settings defined resolution height of 600", "Set main window resolution to 800 x 600" } },
			sSettingsCase{ "WidthOnly", "resolutionWidth = 1024\n", false, 1024, 960,
				{ "User settings defined resolution width of 1024", s_settingsFile + "nil for resolutionHeight instead of an integer",
					"Set main window resolution to 1024 x 960" } },
			sSettingsCase{ "Floats", "resolutionWidth = 800.0\nresolutionHeight = 2 ^ 10\n", false, 1280, 960,
				{ s_settingsFile + "number for resolutionWidth instead of an integer", s_settingsFile + "number for resolutionHeight instead of an integer" } },
			sSettingsCase{ "String", "resolutionWidth = \"800\"\n", false, 1280, 960,
				{ s_settingsFile + "string for resolutionWidth instead of an integer", s_settingsFile + "nil for resolutionHeight instead of an integer" } },
			sSettingsCase{ "ShiftAndOne", "resolutionWidth = 1 << 10\nresolutionHeight = 1\n", false, 1024, 1,
				{ "User settings defined resolution width of 1024", "User settings defined resolution height of 1", "Set main window resolution to 1024 x 1" } },
			sSettingsCase{ "Limits", "resolutionWidth = 65535\nresolutionHeight = 65536\n", false, 0, 960,
				{ "User settings defined resolution width of 65535",
					s_settingsFile + "resolution height (65536) that is bigger than the maximum (65535)" } },
			sSettingsCase{ "NonPositive", "resolutionWidth = 0\nresolutionHeight = -5\n", false, 1280, 960,
				{ s_settingsFile + "non-positive resolution width (0)", s_settingsFile + "non-positive resolution height (-5)",
					"Set main window resolution to 1280 x 960" } },
			sSettingsCase{ "SyntaxError", "resolutionWidth = = 800\n", false, 1280, 960,
				{ "Syntax error in the user settings file \"settings.ini\": settings.ini:1:" } },
			sSettingsCase{ "Print", "print(\"hello\")\nresolutionWidth = 800\n", false, 1280, 960,
				{ "Error in the user settings file \"settings.ini\": settings.ini:1:" } },
			sSettingsCase{ "Directory", std::nullopt, true, 1280, 960,
				{ "Error opening or reading the user settings file \"settings.ini\" even though it exists: " } }),
		[](const ::testing::TestParamInfo<sSettingsCase>& i_info) { return std::string(i_info.param.name); });

	// Ending
	//=======

	TEST_F(EndToEndTest, EscapeEndsTheGameWithinOneSecondWithZero)
	{
		ASSERT_TRUE(StartProgram());
		ASSERT_TRUE(WaitForShownWindow(GameWindowClass));
		// The status line in the title says that the loop runs
		ASSERT_TRUE(WaitForTitleStart("Input Buffering"));

		ASSERT_TRUE(m_x11.FocusForKeys(m_window));
		ASSERT_TRUE(m_x11.PressKey(EscapeKey));
		const auto pressed = std::chrono::steady_clock::now();
		// Wine hides a destroyed window's X window only after waiting for a window manager to confirm
		// the withdrawn state, and gives up after 2 s when there is none (as on this display), with
		// the program's main thread held in DestroyWindow meanwhile; the program's own second comes
		// on top of that wait
		const std::uint32_t windowBound = IsUnderWine() ? 3000 : 1000;
		const bool isWindowGone = WaitUntil([&] { return !m_x11.WindowExists(m_window) || (IsUnderWine() && !m_x11.IsWindowViewable(m_window)); }, windowBound, 5);
		const auto windowGone = std::chrono::steady_clock::now();
		const bool hasEnded = m_program->WaitForExit(s_endTimeout);
		const auto ended = std::chrono::steady_clock::now();
		m_x11.ReleaseKey(EscapeKey);
		const auto Milliseconds = [](const auto i_duration) { return std::chrono::duration_cast<std::chrono::milliseconds>(i_duration).count(); };
		std::printf("window gone after %lld ms, program ended after %lld ms\n", static_cast<long long>(Milliseconds(windowGone - pressed)),
			static_cast<long long>(Milliseconds(ended - pressed)));
		EXPECT_TRUE(isWindowGone) << "the window was still there " << windowBound << " ms after Escape";
		ASSERT_TRUE(hasEnded);
		EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
		const auto log = ReadLog();
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
		// The log is a text file: CRLF on Windows, LF on Linux
		const std::string bytes = ReadWholeText(GetDirectory() + "/quellon.log");
		const auto lineEnds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
		const auto carriageReturns = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
		EXPECT_EQ(lineEnds, log.size());
		EXPECT_EQ(carriageReturns, IsUnderWine() ? lineEnds : 0u);
	}

	TEST_F(EndToEndTest, ExitFromTheApplicationLoopEndsTheProgramWithItsCode)
	{
		const std::string application = GetTestProgramPath("quellon_framework_test_application", QUELLON_FRAMEWORK_TEST_APPLICATION);
		ASSERT_TRUE(StartProgram(application, { "--exit-code", "7" }));
		ASSERT_TRUE(WaitForShownWindow(ApplicationWindowClass));
		std::uint32_t width = 0, height = 0;
		ASSERT_TRUE(m_x11.GetClientSize(m_window, width, height));
		EXPECT_EQ(width, 320u);
		EXPECT_EQ(height, 240u);
		// Frames are drawn while no message waits: the application's clear colour fills the window
		sImage image;
		EXPECT_TRUE(WaitUntil([&] { return m_x11.ReadPixels(m_window, image) && (image.CountPixelsNear({ 0, 128, 255 }, 2) == 320u * 240u); }, StartTimeoutMilliseconds));
		// A part read alone: only its pixels, the rest black; a part over the edge is cut to the window
		for (const auto& [left, top, right, bottom, count] : { std::tuple{ 10, 20, 110, 70, 100u * 50u }, std::tuple{ 300, 230, 400, 300, 20u * 10u },
				 std::tuple{ -5, -5, 5, 5, 5u * 5u }, std::tuple{ 400, 0, 500, 10, 0u } })
		{
			sImage part;
			ASSERT_TRUE(m_x11.ReadPixels(m_window, part, left, top, right, bottom));
			EXPECT_EQ(part.width, 320u);
			EXPECT_EQ(part.height, 240u);
			EXPECT_EQ(part.CountPixelsNear({ 0, 128, 255 }, 2), count) << left << ", " << top;
			EXPECT_EQ(part.CountPixelsNear({ 0, 0, 0 }, 0), 320u * 240u - count) << left << ", " << top;
		}

		// Held until the end, as a user would: the first frames of a sanitized build can take longer
		// than a short tap
		ASSERT_TRUE(m_x11.FocusForKeys(m_window));
		ASSERT_TRUE(m_x11.PressKey('X'));
		const bool hasEnded = m_program->WaitForExit(s_endTimeout);
		m_x11.ReleaseKey('X');
		ASSERT_TRUE(hasEnded);
		EXPECT_EQ(m_program->GetExitCode(), 7) << m_program->GetStandardError();
		const auto log = ReadLog();
		ExpectLineStartsInOrder(log, { "The application was successfully initialized", "The framework test application cleaned up after ", "Closing log file" });
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
	}
}

namespace
{
	// The example application of docs/writing-an-application.md, as a reader would build and run it
	TEST_F(EndToEndTest, TheExampleApplicationSpinsItsTeapotTurnsItOnSpaceAndEndsOnEscape)
	{
		const std::string example = GetTestProgramPath("quellon_spinning_teapot", QUELLON_SPINNING_TEAPOT);
		// Its log's lines are echoed on a terminal as they are written (the file gets them in blocks;
		// under Wine the C runtime writes each line through to the file)
		cPseudoTerminal terminal;
		ASSERT_TRUE(terminal.IsOpen()) << terminal.GetError();
		if (!IsUnderWine())
		{
			m_program->SetStandardStreams(terminal.GetChildEnd());
		}
		ASSERT_TRUE(StartProgram(example));
		ASSERT_TRUE(WaitForShownWindow("Quellon Spinning Teapot Window Class"));
		EXPECT_EQ(m_x11.GetTitle(m_window).value_or(""), "Spinning teapot");
		std::uint32_t width = 0, height = 0;
		ASSERT_TRUE(m_x11.GetClientSize(m_window, width, height));
		EXPECT_EQ(width, 640u);
		EXPECT_EQ(height, 480u);

		// A drawn frame is mostly the clear colour with the teapot in front of it (neither the clear
		// colour nor the black of a window not drawn yet), and the teapot turns: two frames differ
		const sColor background{ 26, 26, 38 };
		const auto isDrawnWithTheTeapot = [&](const sImage& i_image)
		{
			const std::size_t all = std::size_t{ i_image.width } * i_image.height;
			const std::size_t clear = i_image.CountPixelsNear(background, 2);
			const std::size_t black = i_image.CountPixelsNear({ 0, 0, 0 }, 2);
			return (all > 0) && (clear > all / 2) && ((all - clear - black) > 2000u);
		};
		sImage first;
		ASSERT_TRUE(WaitUntil([&] { return m_x11.ReadPixels(m_window, first) && isDrawnWithTheTeapot(first); }, StartTimeoutMilliseconds))
			<< "clear colour: " << first.CountPixelsNear(background, 2) << " of " << first.width * first.height << " pixels";
		sImage later;
		EXPECT_TRUE(WaitUntil([&] { return m_x11.ReadPixels(m_window, later) && isDrawnWithTheTeapot(later) && (later.rgb != first.rgb); }, 5000));

		// The example reads Space only while its window has the focus, on Linux too
		ASSERT_TRUE(WaitUntil([&] { return m_x11.SetInputFocus(m_window); }, StartTimeoutMilliseconds));
		// Held until the program says that it turned the teapot
		ASSERT_TRUE(m_x11.PressKey(0x20));
		const std::string turned = "The teapot now spins clockwise";
		EXPECT_TRUE(IsUnderWine() ? WaitUntil([&] { return ReadWholeText(GetDirectory() + "/quellon.log").find(turned) != std::string::npos; }, s_endTimeout)
								  : terminal.WaitForText(turned, s_endTimeout))
			<< terminal.GetText();
		ASSERT_TRUE(m_x11.ReleaseKey(0x20));
		ASSERT_TRUE(m_x11.PressKey(EscapeKey));
		const bool hasEnded = m_program->WaitForExit(s_endTimeout);
		m_x11.ReleaseKey(EscapeKey);
		ASSERT_TRUE(hasEnded);
		EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
		const auto log = ReadLog();
		ExpectLinesInOrder(log, { "The teapot spins; Space turns it the other way, Escape ends", "The teapot now spins clockwise", "Closing log file" });
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
	}
}

#pragma once

#include "tests/Support/EndToEnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	// The windows that the suites wait for: the game's main window and the framework test application's
	inline constexpr const char* GameWindowClass = "Pelko's QUELLON Game Main Window Class";
	inline constexpr const char* ApplicationWindowClass = "Quellon Framework Test Application Window Class";
	// Generous, for the sanitizer builds and a software renderer on a busy machine
	inline constexpr std::uint32_t StartTimeoutMilliseconds = 30000;
	// Longer than one loop iteration of a software renderer on a busy machine, so no tap goes unseen
	inline constexpr std::uint32_t HoldMilliseconds = 400;
	inline constexpr std::int32_t EscapeKey = 0x1B;

	// The fixture of the suites that drive a real program from outside: a display of the process's
	// own, a fresh working folder (with data/ linked to the shipped one unless the suite makes its
	// own), an X11 session, and the program as a child process, killed when a test leaves it running
	class cEndToEndTest : public ::testing::Test
	{
	public:
		// Keys pressed through XTEST reach every program on a display, and windows are found by class
		// and title, so each test process gets a display of its own instead of sharing one with the
		// suites that run at the same time
		static void SetUpTestSuite();

	protected:
		struct sOptions
		{
			// False: the suite makes the folder's data/ itself (a copy, a mirror, a working folder)
			bool isDataLinked = true;
			// A real window manager owns the display before each test (see cWindowManager)
			bool hasWindowManager = false;
		};

		cEndToEndTest();
		explicit cEndToEndTest(const sOptions& i_options);
		~cEndToEndTest() override;

		void SetUp() override;
		void TearDown() override;

		// Starts the program (the game unless told otherwise) in the working folder
		::testing::AssertionResult StartProgram(const std::string& i_path = GetProgramPath(), const std::vector<std::string>& i_arguments = {});
		// Waits for the program's window of that class and keeps it in m_window; a failure says what
		// the program wrote on standard error
		::testing::AssertionResult WaitForWindow(const std::string& i_className = GameWindowClass,
			std::uint32_t i_timeoutMilliseconds = StartTimeoutMilliseconds);
		// Waits until m_window's title starts with the text (the loop's status line shows that it runs)
		bool WaitForTitleStart(const std::string& i_start, std::uint32_t i_timeoutMilliseconds = StartTimeoutMilliseconds);
		// A fresh working folder (data/ as SetUp gives it) and program, for a test that starts the
		// program more than once
		void Renew();

		// The working folder's data/ as folders whose files are links to the source tree's, all but
		// i_left (a path below data/), so that a test can remove or replace one file alone
		bool MirrorDataDirectory(const std::filesystem::path& i_left = {}) const;

		// Empty when the folder couldn't be made
		const std::string& GetDirectory() const;
		// quellon.log of the working folder, its lines (none when it can't be read)
		std::vector<std::string> ReadLog() const;

	private:
		// The working folder is there and, unless the suite makes its own, holds data/
		void PrepareDirectory();

		sOptions m_options;
		// Declared before the program and the window manager, so they have ended when the folder goes
		std::unique_ptr<cTemporaryDirectory> m_directory;
		std::unique_ptr<cWindowManager> m_windowManager;

	protected:
		cX11Session m_x11;
		std::unique_ptr<cChildProcess> m_program;
		tWindowId m_window = 0;
	};
}

#pragma once

#include "tests/Support/EndToEnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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
	// How long a key is held at most while the test waits for the program to act on it
	inline constexpr std::uint32_t KeySeenTimeoutMilliseconds = 20000;
	inline constexpr std::int32_t EscapeKey = 0x1B;

	// The starts of the log lines that the game writes when it acts on the key (by Windows virtual-key
	// code): a mode, a press that comes out or waits, the end of an attack or a landing, Backspace's
	// clearing, expiry, the run mode, a reload or its refusal. Enter in the Free mode and in the live
	// run mode writes nothing.
	std::vector<std::string> GetLinesOfGameKey(std::int32_t i_key);
	// How often the piece is in the text (occurrences that don't overlap)
	std::size_t CountOccurrences(const std::string& i_text, const std::string& i_piece);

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
			// The program's standard output is a pseudo-terminal, where the log's lines are echoed as
			// they are written (the file gets them in blocks): what the tests watch to see a key acted
			// on. Not under Wine, whose C runtime writes each line through to the file, which is read
			// instead.
			bool hasTerminal = false;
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
		// Holds the key down until the condition holds (the program has seen the key), then releases
		// it. The program polls the keyboard once per frame, and no fixed hold outlasts every frame of
		// a sanitized program on a busy machine. The key's next press is only seen by a poll that saw
		// it up first, so the same key twice needs another key's observed effect in between.
		::testing::AssertionResult HoldKeyUntil(std::int32_t i_key, const std::function<bool()>& i_isSeen,
			std::uint32_t i_timeoutMilliseconds = KeySeenTimeoutMilliseconds);
		// A key of the game held until the log so far (see CountInLogSoFar) has one more of the lines
		// that the key's action writes (see GetLinesOfGameKey); fails for the same key twice in a row,
		// which the program may take for one press
		::testing::AssertionResult PressGameKey(std::int32_t i_key);
		// Escape held until the program has ended (it ends on any poll that sees the key down)
		::testing::AssertionResult EndWithEscape(std::uint32_t i_timeoutMilliseconds = KeySeenTimeoutMilliseconds);
		// How often the piece is in the log's lines written so far: on the terminal (hasTerminal; lines
		// from every program of the test), or under Wine in the working folder's quellon.log
		std::size_t CountInLogSoFar(const std::string& i_piece) const;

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
		// The key pressed last through HoldKeyUntil or PressGameKey (0 for none)
		std::int32_t m_lastGameKey = 0;
		// Declared before the program and the window manager, so they have ended when the folder goes
		std::unique_ptr<cTemporaryDirectory> m_directory;
		std::unique_ptr<cWindowManager> m_windowManager;
		std::unique_ptr<cPseudoTerminal> m_terminal;

	protected:
		cX11Session m_x11;
		std::unique_ptr<cChildProcess> m_program;
		tWindowId m_window = 0;
	};
}

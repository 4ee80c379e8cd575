/*
 * Runs a program against a real X display and judges from its log whether a key press was acted
 * on. SetUp makes the working folder and, where asked for, the terminal and the window manager.
 * StartProgram comes next, then WaitForWindow, which stores the window whose title
 * WaitForTitleStart reads. HoldKeyUntil presses a key, polls a condition and releases the key;
 * PressGameKey and EndWithEscape only supply the condition.
 */
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/VirtualDisplay.h"
#include "tests/Support/Waiting.h"
#include "tests/Support/WindowManager.h"

#include <cstdlib>

namespace quellon::TestSupport
{
	std::vector<std::string> GetLinesOfGameKey(const std::int32_t i_key)
	{
		// A press either waits in the buffer or comes out, for one of two reasons. Listing all
		// three lines lets PressGameKey notice the press without knowing the game's mode.
		const auto press = [](const std::string& i_input) -> std::vector<std::string> {
			return { i_input + " waits for ", "Output: " + i_input + " (the player is free)", "Output: " + i_input + " (a dodge cuts the attack short)" };
		};
		switch (i_key)
		{
		case '1':
			return { "Mode: Free." };
		case '2':
			return { "Mode: Attacking." };
		case '3':
			return { "Mode: In the air." };
		case 'J':
			return press("LightAttack");
		case 'K':
			return press("HeavyAttack");
		case 'L':
			return press("Dodge");
		case 0x20:
			return press("Jump");
		case 0x0D:
			return { "The attack ended. Buffered: ", "Landed. Buffered: " };
		case 0x08:
			return { "Cleared" };
		case 'E':
			return { "Expiry is now " };
		case 'T':
			return { "Run mode is now " };
		case 0x74:
			return { "Reloaded the input table", "The input buffer file " };
		default:
			// With no lines to count, PressGameKey can't see such a key acted on and fails when
			// its wait times out.
			return {};
		}
	}

	std::size_t CountOccurrences(const std::string& i_text, const std::string& i_piece)
	{
		std::size_t count = 0;
		// An empty piece would be found at every position and move the search on by 0, so the loop
		// below would never end.
		if (i_piece.empty())
		{
			return count;
		}
		// Going on behind each match keeps the occurrences apart: "aa" in "aaaa" is found at 0 and
		// 2, which counts as 2, not 3.
		for (auto at = i_text.find(i_piece); at != std::string::npos; at = i_text.find(i_piece, at + i_piece.size()))
		{
			++count;
		}
		return count;
	}

	void cEndToEndTest::SetUpTestSuite()
	{
		// Once: EnsureDisplay starts its display once, so a second suite of the process keeps the first one's
		static const bool s_isDisplayCleared = [] { return unsetenv("DISPLAY") == 0; }();
		ASSERT_TRUE(s_isDisplayCleared);
		std::string error;
		ASSERT_TRUE(EnsureDisplay(&error)) << error;
	}

	cEndToEndTest::cEndToEndTest() : cEndToEndTest(sOptions{}) {}

	cEndToEndTest::cEndToEndTest(const sOptions& i_options)
		: m_options(i_options), m_directory(std::make_unique<cTemporaryDirectory>()), m_program(std::make_unique<cChildProcess>())
	{
	}

	cEndToEndTest::~cEndToEndTest() = default;

	void cEndToEndTest::SetUp()
	{
		PrepareDirectory();
		// A fatal assertion leaves only the method it stands in, so a failure inside
		// PrepareDirectory has to be asked for here.
		if (HasFatalFailure())
		{
			return;
		}
		ASSERT_TRUE(m_x11.IsOpen());
		// Under Wine m_terminal stays null, which CountInLogSoFar takes as the sign to read the
		// log file instead.
		if (m_options.hasTerminal && !IsUnderWine())
		{
			m_terminal = std::make_unique<cPseudoTerminal>();
			ASSERT_TRUE(m_terminal->IsOpen()) << m_terminal->GetError();
		}
		if (m_options.hasWindowManager)
		{
			m_windowManager = std::make_unique<cWindowManager>();
			std::string error;
			ASSERT_TRUE(m_windowManager->Start(StartTimeoutMilliseconds, &error)) << error;
		}
	}

	void cEndToEndTest::TearDown()
	{
		if (m_program->IsRunning())
		{
			m_program->Kill();
		}
	}

	::testing::AssertionResult cEndToEndTest::StartProgram(const std::string& i_path, const std::vector<std::string>& i_arguments)
	{
		if (m_terminal)
		{
			m_program->SetStandardStreams(m_terminal->GetChildEnd());
		}
		if (m_program->Start(i_path, GetDirectory(), i_arguments))
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << m_program->GetStartError();
	}

	::testing::AssertionResult cEndToEndTest::WaitForWindow(const std::string& i_className, const std::uint32_t i_timeoutMilliseconds)
	{
		m_window = m_x11.WaitForWindowByClass(i_className, i_timeoutMilliseconds);
		if (m_window != 0)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << "no window of the class \"" << i_className << "\"\n" << m_program->GetStandardError();
	}

	bool cEndToEndTest::WaitForTitleStart(const std::string& i_start, const std::uint32_t i_timeoutMilliseconds)
	{
		// A title that can't be read counts as empty, so the wait goes on until the time-out.
		return WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").starts_with(i_start); }, i_timeoutMilliseconds);
	}

	::testing::AssertionResult cEndToEndTest::HoldKeyUntil(const std::int32_t i_key, const std::function<bool()>& i_isSeen,
		const std::uint32_t i_timeoutMilliseconds)
	{
		m_lastGameKey = i_key;
		if (!m_x11.PressKey(i_key))
		{
			return ::testing::AssertionFailure() << "the key " << i_key << " couldn't be pressed";
		}
		const bool isSeen = WaitUntil(i_isSeen, i_timeoutMilliseconds);
		// Released before either result is judged, so that a key whose wait timed out isn't left
		// down on the display.
		const bool isReleased = m_x11.ReleaseKey(i_key);
		if (!isSeen)
		{
			return ::testing::AssertionFailure() << "the key " << i_key << " was held for " << i_timeoutMilliseconds
												 << " ms and not seen\n" << m_program->GetStandardError();
		}
		if (!isReleased)
		{
			return ::testing::AssertionFailure() << "the key " << i_key << " couldn't be released";
		}
		return ::testing::AssertionSuccess();
	}

	::testing::AssertionResult cEndToEndTest::PressGameKey(const std::int32_t i_key)
	{
		// HoldKeyUntil stores the last key, so a different key held through it directly also
		// counts as the one in between.
		if (i_key == m_lastGameKey)
		{
			return ::testing::AssertionFailure() << "the key " << i_key << " twice in a row: another key in between shows that the first was let go";
		}
		if (!m_terminal && !IsUnderWine())
		{
			return ::testing::AssertionFailure() << "the program's keys are watched on its terminal, which the suite doesn't give it";
		}
		const auto lines = GetLinesOfGameKey(i_key);
		const auto count = [&] {
			std::size_t sum = 0;
			for (const auto& line : lines)
			{
				sum += CountInLogSoFar(line);
			}
			return sum;
		};
		// Counted before the press, because lines of earlier presses stay in the log: with 2
		// matches so far, the wait ends at the third.
		const std::size_t before = count();
		return HoldKeyUntil(i_key, [&] { return count() > before; });
	}

	::testing::AssertionResult cEndToEndTest::EndWithEscape(const std::uint32_t i_timeoutMilliseconds)
	{
		return HoldKeyUntil(EscapeKey, [&] { return !m_program->IsRunning(); }, i_timeoutMilliseconds);
	}

	std::size_t cEndToEndTest::CountInLogSoFar(const std::string& i_piece) const
	{
		if (i_piece.empty() || (!m_terminal && !IsUnderWine()))
		{
			return 0;
		}
		return CountOccurrences(m_terminal ? m_terminal->GetText() : ReadWholeText(GetDirectory() + "/quellon.log"), i_piece);
	}

	void cEndToEndTest::Renew()
	{
		// The old program has to end before its folder is replaced. The terminal is kept, so its
		// text still holds that program's lines.
		TearDown();
		m_lastGameKey = 0;
		m_program = std::make_unique<cChildProcess>();
		m_directory = std::make_unique<cTemporaryDirectory>();
		m_window = 0;
		PrepareDirectory();
	}

	void cEndToEndTest::PrepareDirectory()
	{
		ASSERT_FALSE(GetDirectory().empty());
		if (m_options.isDataLinked)
		{
			ASSERT_TRUE(LinkDataDirectory(GetDirectory()));
		}
	}

	// Folders are made anew and only files become links, so removing a link leaves the source file
	// alone. i_left is compared with the path below data/: to leave out data/a/b.txt, pass
	// a/b.txt; the folder a is still made. Use it with isDataLinked off, so that data/ isn't
	// itself a link.
	bool cEndToEndTest::MirrorDataDirectory(const std::filesystem::path& i_left) const
	{
		namespace fs = std::filesystem;
		const fs::path source = GetSourceDirectory() + "/data";
		std::error_code error;
		for (auto entry = fs::recursive_directory_iterator(source, error); !error && (entry != fs::recursive_directory_iterator()); entry.increment(error))
		{
			const fs::path relative = fs::relative(entry->path(), source);
			const fs::path target = fs::path(GetDirectory()) / "data" / relative;
			if (entry->is_directory())
			{
				fs::create_directories(target, error);
			}
			else if (relative != i_left)
			{
				fs::create_directories(target.parent_path(), error);
				if (!error)
				{
					fs::create_symlink(entry->path(), target, error);
				}
			}
		}
		return !error;
	}

	const std::string& cEndToEndTest::GetDirectory() const
	{
		return m_directory->GetPath();
	}

	std::vector<std::string> cEndToEndTest::ReadLog() const
	{
		return ReadTextLines(GetDirectory() + "/quellon.log").value_or(std::vector<std::string>{});
	}
}

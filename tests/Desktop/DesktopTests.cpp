// The real program under a real window manager (openbox, configured by the test) on a display of
// its own: the manager places the window, frames the exact client area, offers neither resize nor
// maximize, gives the window the keyboard, closes it with Alt+F4, and keeps the failed-start box
// with the main window
#include "tests/Support/EndToEndTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
	using namespace quellon::TestSupport;

	constexpr const char* s_messageBoxCaption = "Message to User";
	// Generous, for the sanitizer builds and a software renderer on a busy machine
	constexpr std::uint32_t s_endTimeout = 15000;
	constexpr std::int32_t s_return = 0x0D, s_alt = 0x12, s_f4 = 0x73;
	// The virtual display's screen (see VirtualDisplay.h)
	constexpr int s_screenWidth = 1920, s_screenHeight = 1200;
	// WM_NORMAL_HINTS: flags, then x, y, width, height, minimum width and height, maximum width and height
	constexpr std::uint32_t s_userPosition = 1u << 0, s_programPosition = 1u << 2;

	// A window manager per test process, on a display of its own; data/ is linked when the program starts
	class DesktopTest : public cEndToEndTest
	{
	protected:
		DesktopTest() : cEndToEndTest({ .isDataLinked = false, .hasWindowManager = true }) {}

		void SetUp() override
		{
			if (IsUnderWine())
			{
				GTEST_SKIP() << "the window of the Linux program under a window manager";
			}
			cEndToEndTest::SetUp();
		}

		// Starts the program with these settings; the main window once the manager has framed it
		// and it is shown (0 when it wasn't)
		tWindowId StartFramedProgram(const std::string& i_settings = "")
		{
			if (!LinkDataDirectory(GetDirectory())
				|| (!i_settings.empty() && !WriteTextFile(GetDirectory() + "/settings.ini", i_settings))
				|| !StartProgram())
			{
				ADD_FAILURE() << "couldn't start the program: " << m_program->GetStartError();
				return 0;
			}
			return WaitForFramedWindow();
		}

		tWindowId WaitForFramedWindow()
		{
			const auto window = m_x11.WaitForWindowByClass(GameWindowClass, StartTimeoutMilliseconds);
			const bool isFramed = (window != 0) && WaitUntil([&] {
				return m_x11.IsWindowViewable(window) && (m_x11.GetParent(window) != m_x11.GetRootWindow())
					&& m_x11.Get32BitProperty(window, "_NET_FRAME_EXTENTS");
			}, StartTimeoutMilliseconds);
			EXPECT_TRUE(isFramed) << "the manager didn't frame the window " << window << "\n" << m_program->GetStandardError();
			return isFramed ? window : 0;
		}

		// The program ends by itself with that code, and says nothing on standard error (no
		// sanitizer report, no X error)
		void ExpectEnd(const int i_exitCode)
		{
			ASSERT_TRUE(m_program->WaitForExit(s_endTimeout)) << "still running";
			EXPECT_EQ(m_program->GetTerminatingSignal(), 0);
			EXPECT_EQ(m_program->GetExitCode(), i_exitCode);
			EXPECT_EQ(m_program->GetStandardError(), "");
		}

		std::vector<std::string> GetAtomNames(const tWindowId i_window, const std::string& i_property) const
		{
			std::vector<std::string> names;
			for (const auto atom : m_x11.Get32BitProperty(i_window, i_property).value_or(std::vector<std::uint32_t>{}))
			{
				names.push_back(m_x11.GetAtomName(atom));
			}
			return names;
		}

		void ExpectClientSize(const tWindowId i_window, const std::uint32_t i_width, const std::uint32_t i_height)
		{
			std::uint32_t width = 0, height = 0;
			ASSERT_TRUE(m_x11.GetClientSize(i_window, width, height));
			EXPECT_EQ(width, i_width);
			EXPECT_EQ(height, i_height);
		}

	};

	bool Contains(const std::vector<std::string>& i_names, const std::string& i_name)
	{
		return std::find(i_names.begin(), i_names.end(), i_name) != i_names.end();
	}

	TEST_F(DesktopTest, TheManagerPlacesTheWindowAndFramesExactlyTheSettingsClientArea)
	{
		const auto window = StartFramedProgram("resolutionWidth = 800\nresolutionHeight = 600\n");
		ASSERT_NE(window, 0u);
		ExpectClientSize(window, 800, 600);

		// The program asked for a size, never for a place
		const auto hints = m_x11.Get32BitProperty(window, "WM_NORMAL_HINTS");
		ASSERT_TRUE(hints && (hints->size() >= 9));
		EXPECT_EQ((*hints)[0] & (s_userPosition | s_programPosition), 0u) << "a position in the hints: " << (*hints)[1] << ", " << (*hints)[2];

		// So the manager placed it: configured to centre a new window in the free area, here the
		// empty screen
		const auto extents = m_x11.Get32BitProperty(window, "_NET_FRAME_EXTENTS");
		ASSERT_TRUE(extents && (extents->size() == 4));
		const int left = static_cast<int>((*extents)[0]), right = static_cast<int>((*extents)[1]), top = static_cast<int>((*extents)[2]),
				  bottom = static_cast<int>((*extents)[3]);
		EXPECT_GT(top, 0) << "a title bar";
		int x = 0, y = 0;
		ASSERT_TRUE(m_x11.GetScreenPosition(window, x, y));
		const int frameX = x - left, frameY = y - top, frameWidth = left + 800 + right, frameHeight = top + 600 + bottom;
		EXPECT_NEAR(frameX, (s_screenWidth - frameWidth) / 2, 1) << "frame at " << frameX << ", " << frameY;
		EXPECT_NEAR(frameY, (s_screenHeight - frameHeight) / 2, 1) << "frame at " << frameX << ", " << frameY;

		ASSERT_TRUE(m_x11.SendCloseRequest(window));
		ExpectEnd(0);
	}

	TEST_F(DesktopTest, NeitherResizeNorMaximizeIsOfferedAndTheManagerKeepsTheSize)
	{
		const auto window = StartFramedProgram();
		ASSERT_NE(window, 0u);
		ExpectClientSize(window, 1280, 960);
		const auto hints = m_x11.Get32BitProperty(window, "WM_NORMAL_HINTS");
		ASSERT_TRUE(hints && (hints->size() >= 9));
		EXPECT_EQ(std::vector<std::uint32_t>(hints->begin() + 5, hints->begin() + 9), (std::vector<std::uint32_t>{ 1280, 960, 1280, 960 }))
			<< "minimum = maximum = the client size";

		// What the manager offers the user (for its menus, buttons and pagers)
		const auto actions = GetAtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
		ASSERT_FALSE(actions.empty()) << "the manager sets _NET_WM_ALLOWED_ACTIONS";
		for (const char* const refused : { "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT" })
		{
			EXPECT_FALSE(Contains(actions, refused)) << refused;
		}
		for (const char* const offered : { "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE" })
		{
			EXPECT_TRUE(Contains(actions, offered)) << offered;
		}

		// Asked to maximize it, or to give it another size, the manager keeps the client area
		const std::uint32_t add = 1;
		ASSERT_TRUE(m_x11.SendRootMessage(window, "_NET_WM_STATE",
			{ add, m_x11.GetAtom("_NET_WM_STATE_MAXIMIZED_VERT"), m_x11.GetAtom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1 }));
		// Gravity from the hints; width and height given; from a pager
		const std::uint32_t widthAndHeight = (1u << 10) | (1u << 11), fromPager = 2u << 12;
		ASSERT_TRUE(m_x11.SendRootMessage(window, "_NET_MOVERESIZE_WINDOW", { widthAndHeight | fromPager, 0, 0, 1000, 700 }));
		// The manager handles requests in order: once the one after them shows, it has dealt with both
		ASSERT_TRUE(m_x11.SendRootMessage(window, "_NET_WM_STATE", { add, m_x11.GetAtom("_NET_WM_STATE_ABOVE"), 0, 1 }));
		EXPECT_TRUE(WaitUntil([&] { return Contains(GetAtomNames(window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); }, s_endTimeout));
		ExpectClientSize(window, 1280, 960);
		const auto state = GetAtomNames(window, "_NET_WM_STATE");
		EXPECT_FALSE(Contains(state, "_NET_WM_STATE_MAXIMIZED_VERT") || Contains(state, "_NET_WM_STATE_MAXIMIZED_HORZ"));

		ASSERT_TRUE(m_x11.SendCloseRequest(window));
		ExpectEnd(0);
	}

	TEST_F(DesktopTest, KeysReachTheProgramOnceTheManagerFocusesItAndAltF4EndsItWithZero)
	{
		const auto window = StartFramedProgram();
		ASSERT_NE(window, 0u);
		// The manager gives a new window the focus, and says which window is active
		const auto GetActiveWindow = [&] {
			const auto active = m_x11.Get32BitProperty(m_x11.GetRootWindow(), "_NET_ACTIVE_WINDOW");
			return (active && !active->empty()) ? tWindowId{ active->front() } : tWindowId{ 0 };
		};
		EXPECT_TRUE(WaitUntil([&] { return (m_x11.GetInputFocus() == window) && (GetActiveWindow() == window); }, StartTimeoutMilliseconds))
			<< "focus: " << m_x11.GetInputFocus() << ", active: " << GetActiveWindow() << ", the program's window: " << window;
		ASSERT_TRUE(WaitUntil([&] { return m_x11.GetTitle(window).value_or("").rfind("Input Buffering", 0) == 0; }, StartTimeoutMilliseconds));

		// Held until the program shows that it saw it: the loop polls the keyboard once per frame
		ASSERT_TRUE(m_x11.PressKey('2'));
		EXPECT_TRUE(WaitUntil([&] { return m_x11.GetTitle(window).value_or("").find("Mode: Attacking") != std::string::npos; }, s_endTimeout))
			<< m_x11.GetTitle(window).value_or("(no title)");
		ASSERT_TRUE(m_x11.ReleaseKey('2'));

		// The manager's own key: it sends WM_DELETE_WINDOW to the focused window
		ASSERT_TRUE(m_x11.PressKey(s_alt));
		ASSERT_TRUE(m_x11.TapKey(s_f4));
		ASSERT_TRUE(m_x11.ReleaseKey(s_alt));
		ExpectEnd(0);
		const auto log = ReadLog();
		EXPECT_TRUE(Contains(log, "Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)"));
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
	}

	TEST_F(DesktopTest, TheFailedStartBoxBelongsToTheMainWindowAndReturnClosesIt)
	{
		// The window is shown before the shaders are loaded
		ASSERT_TRUE(MirrorDataDirectory("Shaders/Fragment/animatedColor.shader"));
		// The box takes the focus by itself
		m_x11.LockInput();
		ASSERT_TRUE(StartProgram());
		const auto processId = static_cast<std::uint32_t>(m_program->GetProcessId());
		const auto IsBox = [&](const tWindowId i_window) {
			return (m_x11.GetTitle(i_window).value_or("") == s_messageBoxCaption) && (m_x11.GetProcessId(i_window) == processId);
		};
		const auto box = m_x11.WaitForWindow(IsBox, StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << m_program->GetStandardError();
		const auto window = m_x11.FindWindowByClass(GameWindowClass);
		ASSERT_NE(window, 0u);
		EXPECT_TRUE(m_x11.IsWindowViewable(window)) << "the main window stays while the box is open";

		// A dialog of the main window, which the manager frames and gives the keyboard
		const auto owner = m_x11.Get32BitProperty(box, "WM_TRANSIENT_FOR");
		ASSERT_TRUE(owner && (owner->size() == 1));
		EXPECT_EQ(owner->front(), window);
		EXPECT_TRUE(WaitUntil([&] { return m_x11.IsWindowViewable(box) && (m_x11.GetParent(box) != m_x11.GetRootWindow()); }, StartTimeoutMilliseconds));
		EXPECT_TRUE(WaitUntil([&] { return m_x11.GetInputFocus() == box; }, StartTimeoutMilliseconds)) << "focus: " << m_x11.GetInputFocus();
		EXPECT_TRUE(m_program->IsRunning()) << "the box waits for the user";

		ASSERT_TRUE(m_x11.TapKey(s_return));
		ExpectEnd(1);
		EXPECT_EQ(m_x11.FindWindow(IsBox), 0u);
		const auto log = ReadLog();
		EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& i_line) {
			return i_line.rfind("Failed to load shader from file data/Shaders/Fragment/animatedColor.shader", 0) == 0;
		}));
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "Closing log file");
	}
}

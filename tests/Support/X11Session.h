#pragma once

#include "tests/Support/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	// An X window id (0 for none)
	using tWindowId = unsigned long;

	// One display connection of the test's own, for looking at windows from the outside and for
	// pressing keys through XTEST. Use a session from one thread at a time. X errors caused by
	// windows that vanish while they are looked at are absorbed; the calls then report failure.
	//
	// Keys, clicks and the focus are one for the whole display, and test programs may run in
	// parallel on it. So the first key, click or focus change of a session takes the display's
	// input lock (a lock file shared by every process on that display, shared by the sessions of
	// one process), and the session holds it until it goes or calls ReleaseInput. Tests that press
	// keys therefore run one after the other, and a program polling keys sees only its own test's.
	class cX11Session
	{
	public:
		// Opens the connection (after EnsureDisplay)
		cX11Session();
		~cX11Session();
		cX11Session(const cX11Session&) = delete;
		cX11Session& operator=(const cX11Session&) = delete;

		bool IsOpen() const;

		// Finding windows: top-level windows, and the children of top-level windows (where a window
		// manager reparents clients into frames), from the top of the stacking order down
		tWindowId FindWindowByClass(const std::string& i_className) const;    // WM_CLASS's class part
		tWindowId FindWindowByTitle(const std::string& i_title) const;        // GetTitle, exactly
		tWindowId WaitForWindowByClass(const std::string& i_className, std::uint32_t i_timeoutMilliseconds) const;
		tWindowId WaitForWindowByTitle(const std::string& i_title, std::uint32_t i_timeoutMilliseconds) const;
		// Any condition, e.g. a title and the process that made the window (GetProcessId)
		tWindowId FindWindow(const std::function<bool(tWindowId)>& i_matches) const;
		tWindowId WaitForWindow(const std::function<bool(tWindowId)>& i_matches, std::uint32_t i_timeoutMilliseconds) const;

		bool WindowExists(tWindowId i_window) const;
		// Mapped and all its ancestors mapped
		bool IsWindowViewable(tWindowId i_window) const;
		bool GetClientSize(tWindowId i_window, std::uint32_t& o_width, std::uint32_t& o_height) const;
		// _NET_WM_NAME (UTF-8) when set, else WM_NAME
		std::optional<std::string> GetTitle(tWindowId i_window) const;
		// WM_NAME alone, converted to UTF-8 whatever its encoding (STRING, COMPOUND_TEXT, UTF8_STRING)
		std::optional<std::string> GetWmName(tWindowId i_window) const;
		// WM_CLASS as (instance, class)
		std::optional<std::pair<std::string, std::string>> GetClass(tWindowId i_window) const;
		// The bytes of an 8-bit property, whatever its type
		std::optional<std::string> GetStringProperty(tWindowId i_window, const std::string& i_name) const;
		// The values of a 32-bit property (CARDINAL, ATOM, WINDOW, WM_SIZE_HINTS, ...), whatever its
		// type, as the unsigned 32-bit numbers that the server holds
		std::optional<std::vector<std::uint32_t>> Get32BitProperty(tWindowId i_window, const std::string& i_name) const;
		bool Set32BitProperty(tWindowId i_window, const std::string& i_name, const std::string& i_type,
			const std::vector<std::uint32_t>& i_values) const;
		std::string GetAtomName(std::uint32_t i_atom) const;
		std::uint32_t GetAtom(const std::string& i_name) const;
		// _NET_WM_PID: the process that made the window (0 when it doesn't say)
		std::uint32_t GetProcessId(tWindowId i_window) const;
		// The window with the keyboard focus (0 for none, 1 for "pointer root")
		tWindowId GetInputFocus() const;
		// Gives a window the keyboard focus, as a user's click would (it must be viewable)
		bool SetInputFocus(tWindowId i_window);
		// Makes the keys pressed next reach the program that owns the window. The X11 backend polls
		// the whole keyboard, so on Linux this does nothing. Under Wine a program sees only the keys
		// that X delivers to its own windows, and with no window manager nothing gives a new window
		// the focus (on Windows the new foreground window has it), so the window gets it here once
		// it is viewable (waits up to the time-out for that).
		bool FocusForKeys(tWindowId i_window, std::uint32_t i_timeoutMilliseconds = 10000);
		// The same for a message box, which reads its keys as events, not by polling: on Linux the box
		// takes the focus itself once it is mapped, and a key tapped before then goes elsewhere and is
		// lost, so this waits until the box holds the focus (up to the time-out)
		bool FocusBoxForKeys(tWindowId i_box, std::uint32_t i_timeoutMilliseconds = 10000);

		// The screen's root window
		tWindowId GetRootWindow() const;
		// The window that owns a selection (e.g. WM_S0, held by the screen's window manager), 0 for none
		tWindowId GetSelectionOwner(const std::string& i_selection) const;
		// The window's parent (the root, or a window manager's frame), 0 when it can't be had
		tWindowId GetParent(tWindowId i_window) const;
		// Where the window's client area (its top-left pixel) is on the screen
		bool GetScreenPosition(tWindowId i_window, int& o_x, int& o_y) const;
		// What a pager or a taskbar asks a window manager for: a client message of that type about the
		// window (up to five 32-bit values), sent to the root window
		bool SendRootMessage(tWindowId i_window, const std::string& i_type, const std::vector<std::uint32_t>& i_values) const;

		// What a window manager does when the user clicks the close box: WM_DELETE_WINDOW
		bool SendCloseRequest(tWindowId i_window) const;
		// Destroys a window behind its owner's back (as a crashing peer or the server would)
		bool DestroyWindow(tWindowId i_window) const;
		// Closes the connection of the program that made the window, as xkill does
		bool KillClient(tWindowId i_window) const;

		// Keys by Windows virtual-key code (0x08 Back, 0x0D Return, 0x1B Escape, 0x20 Space,
		// '0'-'9', 'A'-'Z', and a few more), pressed for the whole system through XTEST
		bool PressKey(std::int32_t i_virtualKey);
		bool ReleaseKey(std::int32_t i_virtualKey);
		// Press, hold for the given time (long enough for a program that polls once per frame), release
		bool TapKey(std::int32_t i_virtualKey, std::uint32_t i_holdMilliseconds = 150);
		// A click of the first mouse button at a point of the window, raised first so that no other
		// window takes the click
		bool ClickAt(tWindowId i_window, int i_x, int i_y);
		// Takes the display's input lock now, e.g. before something that takes the focus by itself
		// (a program's message box); waits while another process holds it
		void LockInput();
		// Lets other tests have the keyboard again (keys still down are released first)
		void ReleaseInput();

		// The window's client area as it is on the screen (it must be viewable)
		bool ReadPixels(tWindowId i_window, sImage& o_image) const;
		// Only the pixels from (i_left, i_top), up to but not including (i_right, i_bottom), are read
		// (cut to the client area); the image has the client area's size, black elsewhere. A much
		// cheaper read, for a test that watches one part of the window frame after frame
		bool ReadPixels(tWindowId i_window, sImage& o_image, int i_left, int i_top, int i_right, int i_bottom) const;

	private:
		struct sConnection;
		std::unique_ptr<sConnection> m_connection;
	};
}

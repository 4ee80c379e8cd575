/*
 * Lets a test look at and drive other programs' windows through a connection of its own to the X
 * server. Queries go straight to Xlib, and a window that has vanished makes them answer false, 0
 * or nothing, because the process-wide error handler swallows errors on the sessions' connections.
 * Focus changes, key presses and clicks first take an input lock shared between processes, which
 * the session keeps until ReleaseInput or its end. Under Wine, window search, size and pixels
 * follow Wine's own window layout instead. Actions that change something end with XSync, so the
 * server has handled them when the method returns.
 */
#include "tests/Support/X11Session.h"
#include "tests/Support/TestFiles.h"
#include "tests/Support/VirtualDisplay.h"
#include "tests/Support/Waiting.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <set>
#include <thread>

namespace quellon::TestSupport
{
	namespace
	{
		// Errors on the sessions' own connections are expected (windows vanish while looked at);
		// errors on other connections go on to whichever handler was there before
		std::once_flag s_setUp;
		XErrorHandler s_previousHandler = nullptr;
		std::mutex s_displayMutex;
		// The open connections of this process's sessions, guarded by s_displayMutex; HandleError
		// looks here to decide whose error it got.
		std::set<Display*> s_sessionDisplays;

		// The display's input lock: one lock file per display for all processes, taken once per process
		std::mutex s_inputMutex;
		// The number of sessions in this process that hold the input; the file lock is taken when
		// it goes from 0 to 1 and given back when it returns to 0.
		int s_inputHolders = 0;
		int s_inputLockFile = -1;

		// Blocks until no other process holds the display's input. The mutex stays locked during
		// that wait, so a second session of this process can't go on before the lock is there.
		void AcquireInputLock()
		{
			std::lock_guard lock(s_inputMutex);
			if (s_inputHolders++ > 0)
			{
				return;
			}
			std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
			// DISPLAY becomes part of a file name, so a slash in it mustn't act as a folder
			// separator: ":99" gives /tmp/quellon-x11-input_99.lock.
			std::replace_if(display.begin(), display.end(), [](const char i_character) { return (i_character == '/') || (i_character == ':'); }, '_');
			const std::string path = "/tmp/quellon-x11-input" + display + ".lock";
			// An flock belongs to the open file, which a child process would inherit; O_CLOEXEC
			// keeps a started program from holding the lock after this process has died.
			s_inputLockFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
			if (s_inputLockFile >= 0)
			{
				// A signal can interrupt the wait; only then is it started again.
				while ((flock(s_inputLockFile, LOCK_EX) != 0) && (errno == EINTR))
				{
				}
			}
		}

		// The lock file itself stays in /tmp: if it were removed, one process could hold a lock on
		// the old file while another made and locked a new one of the same name.
		void ReleaseInputLock()
		{
			std::lock_guard lock(s_inputMutex);
			if ((s_inputHolders > 0) && (--s_inputHolders == 0) && (s_inputLockFile >= 0))
			{
				flock(s_inputLockFile, LOCK_UN);
				close(s_inputLockFile);
				s_inputLockFile = -1;
			}
		}

		// A window's property as Xlib hands it over (up to i_maximumLength 32-bit units), freed with the object
		struct sProperty
		{
			sProperty(Display* const i_display, const Window i_window, const std::string& i_name, const long i_maximumLength)
			{
				Atom type = None;
				unsigned long remaining = 0;
				const Atom property = XInternAtom(i_display, i_name.c_str(), False);
				// Xlib also reports Success for a property that the window doesn't have, and then
				// gives the type None, so both are checked. AnyPropertyType leaves it to the
				// callers to check the format.
				isFound = (XGetWindowProperty(i_display, i_window, property, 0, i_maximumLength, False, AnyPropertyType, &type, &format, &count,
							   &remaining, &data) == Success)
					&& (type != None);
			}
			~sProperty()
			{
				if (data)
				{
					XFree(data);
				}
			}
			sProperty(const sProperty&) = delete;
			sProperty& operator=(const sProperty&) = delete;

			bool isFound = false;
			int format = 0;
			unsigned long count = 0;
			unsigned char* data = nullptr;
		};

		// Xlib's own default handler ends the process on an error, so a window that closes between
		// two requests would end the test program. The mutex is released before the previous
		// handler is called, as that is foreign code which may not return.
		int HandleError(Display* const i_display, XErrorEvent* const i_event)
		{
			{
				std::lock_guard lock(s_displayMutex);
				if (s_sessionDisplays.count(i_display) != 0)
				{
					return 0;
				}
			}
			return s_previousHandler ? s_previousHandler(i_display, i_event) : 0;
		}

		// Translates a Windows virtual-key code to an X key symbol; NoSymbol for a code without an
		// entry, which FakeKey turns into a failure. Letters map to the lower-case symbols, as no
		// Shift is pressed: 'J' (0x4A) is 9 after 'A' and gives XK_a + 9, the symbol of j.
		KeySym GetKeySym(const std::int32_t i_virtualKey)
		{
			if ((i_virtualKey >= '0') && (i_virtualKey <= '9'))
			{
				return static_cast<KeySym>(XK_0 + (i_virtualKey - '0'));
			}
			if ((i_virtualKey >= 'A') && (i_virtualKey <= 'Z'))
			{
				return static_cast<KeySym>(XK_a + (i_virtualKey - 'A'));
			}
			if ((i_virtualKey >= 0x70) && (i_virtualKey <= 0x7B))
			{
				return static_cast<KeySym>(XK_F1 + (i_virtualKey - 0x70));
			}
			if ((i_virtualKey >= 0x60) && (i_virtualKey <= 0x69))
			{
				return static_cast<KeySym>(XK_KP_0 + (i_virtualKey - 0x60));
			}
			switch (i_virtualKey)
			{
			case 0x21: return XK_Prior;
			case 0x22: return XK_Next;
			case 0x23: return XK_End;
			case 0x24: return XK_Home;
			case 0x2D: return XK_Insert;
			case 0x2E: return XK_Delete;
			case 0x08: return XK_BackSpace;
			case 0x09: return XK_Tab;
			case 0x0D: return XK_Return;
			case 0x10: return XK_Shift_L;
			case 0x11: return XK_Control_L;
			case 0x12: return XK_Alt_L;
			case 0x1B: return XK_Escape;
			case 0x20: return XK_space;
			case 0x25: return XK_Left;
			case 0x26: return XK_Up;
			case 0x27: return XK_Right;
			case 0x28: return XK_Down;
			default: return NoSymbol;
			}
		}

		// The number of zero bits below the mask's lowest set bit: 0xFF00 gives 8. An empty mask
		// gives 0 instead of looping for ever.
		int GetShift(unsigned long i_mask)
		{
			int shift = 0;
			while ((i_mask != 0) && ((i_mask & 1ul) == 0))
			{
				i_mask >>= 1;
				++shift;
			}
			return shift;
		}

		// Brings a colour channel of any bit width to 0..255, rounded to the nearest value. With
		// the mask 0xF800 the shift is 11 and the maximum 31, so a channel value of 16 gives (16 *
		// 255 + 15) / 31 = 132. An 8-bit channel comes out unchanged.
		std::uint8_t ScaleChannel(const unsigned long i_pixel, const unsigned long i_mask)
		{
			// Without this, a visual that has no mask for the channel would lead to a division by
			// zero below.
			if (i_mask == 0)
			{
				return 0;
			}
			const int shift = GetShift(i_mask);
			const unsigned long maximum = i_mask >> shift;
			const unsigned long value = (i_pixel & i_mask) >> shift;
			return static_cast<std::uint8_t>((value * 255ul + maximum / 2) / maximum);
		}
	}

	// The Xlib side of a session, kept out of the header. The display is null when none could be
	// opened, and holdsInput says whether this session is counted in s_inputHolders.
	struct cX11Session::sConnection
	{
		Display* display = nullptr;
		bool holdsInput = false;
		// Virtual-key codes that this session pressed and hasn't released yet; ReleaseInput lets
		// go of them.
		std::set<std::int32_t> keysDown;
	};

	// EnsureDisplay comes first because it may set DISPLAY, which XOpenDisplay(nullptr) reads.
	// When either fails, the session exists without a connection and IsOpen returns false.
	cX11Session::cX11Session() : m_connection(std::make_unique<sConnection>())
	{
		if (!EnsureDisplay())
		{
			return;
		}
		// The error handler belongs to the whole process: installing it a second time would make
		// HandleError its own predecessor, and a foreign connection's error would recurse without
		// end. XInitThreads has to run before Xlib is used from several threads.
		std::call_once(s_setUp, []
			{
				XInitThreads();
				s_previousHandler = XSetErrorHandler(&HandleError);
			});
		m_connection->display = XOpenDisplay(nullptr);
		if (m_connection->display)
		{
			std::lock_guard lock(s_displayMutex);
			s_sessionDisplays.insert(m_connection->display);
		}
	}

	cX11Session::~cX11Session()
	{
		// Releasing the keys still needs the connection, so this comes before closing it.
		ReleaseInput();
		if (m_connection->display)
		{
			// Closing can still deliver errors of earlier requests. The display therefore stays
			// registered until it is closed, and the mutex is taken only afterwards, since
			// HandleError locks it too.
			XCloseDisplay(m_connection->display);
			std::lock_guard lock(s_displayMutex);
			s_sessionDisplays.erase(m_connection->display);
		}
	}

	bool cX11Session::IsOpen() const
	{
		return m_connection->display != nullptr;
	}

	namespace
	{
		// The X window that shows a window's client area. Under Wine, a window's X window also holds
		// the frame that Wine draws itself (the client edge), and the client area is its one child,
		// made when the program sets up OpenGL on the window (0 until then).
		::Window GetClientAreaWindow(Display* const i_display, const ::Window i_window)
		{
			if (!IsUnderWine() || !i_display || (i_window == 0))
			{
				return i_window;
			}
			::Window root = 0, parent = 0;
			::Window* children = nullptr;
			unsigned int childCount = 0;
			::Window clientArea = 0;
			if (XQueryTree(i_display, i_window, &root, &parent, &children, &childCount))
			{
				// With no child yet, or with several, the client area can't be told and the result
				// stays 0, which callers take as not ready.
				if (childCount == 1)
				{
					clientArea = children[0];
				}
				if (children)
				{
					XFree(children);
				}
			}
			return clientArea;
		}

		// Looks at the root's children and at their children, because a window manager that draws
		// frames puts a program's window inside a frame window. XQueryTree lists windows from the
		// bottom of the stack to the top, so the loops run backwards and the topmost match wins.
		// Returns 0 when nothing matches.
		template <typename tPredicate>
		tWindowId SearchWindows(Display* const i_display, const tPredicate& i_matches)
		{
			if (!i_display)
			{
				return 0;
			}
			::Window root = 0, parent = 0;
			::Window* children = nullptr;
			unsigned int childCount = 0;
			if (!XQueryTree(i_display, DefaultRootWindow(i_display), &root, &parent, &children, &childCount))
			{
				return 0;
			}
			tWindowId found = 0;
			for (unsigned int i = childCount; (i > 0) && (found == 0); --i)
			{
				if (i_matches(children[i - 1]))
				{
					found = children[i - 1];
					break;
				}
				::Window* grandChildren = nullptr;
				unsigned int grandChildCount = 0;
				// A window that closed since the root was listed makes this query fail; it is
				// passed over and the search goes on.
				if (XQueryTree(i_display, children[i - 1], &root, &parent, &grandChildren, &grandChildCount))
				{
					for (unsigned int j = grandChildCount; (j > 0) && (found == 0); --j)
					{
						if (i_matches(grandChildren[j - 1]))
						{
							found = grandChildren[j - 1];
						}
					}
					if (grandChildren)
					{
						XFree(grandChildren);
					}
				}
			}
			if (children)
			{
				XFree(children);
			}
			return found;
		}
	}

	tWindowId cX11Session::FindWindow(const std::function<bool(tWindowId)>& i_matches) const
	{
		return SearchWindows(m_connection->display, [&](const ::Window i_window) { return i_matches(i_window); });
	}

	tWindowId cX11Session::WaitForWindow(const std::function<bool(tWindowId)>& i_matches, const std::uint32_t i_timeoutMilliseconds) const
	{
		tWindowId found = 0;
		// The lambda keeps the last answer in found, so after a time-out found is 0 and needs no
		// separate check.
		WaitUntil([&] { return (found = FindWindow(i_matches)) != 0; }, i_timeoutMilliseconds, 20);
		return found;
	}

	// Under Wine i_className plays no part, and the topmost window that passes the tests below is
	// returned. Elsewhere the second part of WM_CLASS must equal the name exactly.
	tWindowId cX11Session::FindWindowByClass(const std::string& i_className) const
	{
		if (IsUnderWine())
		{
			// Wine names every X window after the process (WM_CLASS "quellon.exe"), not after the
			// window's class. The program's window is then the shown window of a Windows program that
			// is neither Wine's own (its desktop, its input method windows) nor a message box; the
			// hidden window of OpenGL's function loading is never shown. Wine may make a window's X
			// window anew when a pixel format is set on it, so it counts once its client area has
			// the X window of its own that OpenGL draws into.
			return SearchWindows(m_connection->display, [&](const ::Window i_window)
				{
					const auto windowClass = GetClass(i_window);
					if (!windowClass || !windowClass->second.ends_with(".exe") || (windowClass->second == "explorer.exe") || !IsWindowViewable(i_window))
					{
						return false;
					}
					const auto title = GetTitle(i_window);
					return title && !title->empty() && (*title != "Default IME") && (*title != "Message to User")
						&& (GetClientAreaWindow(m_connection->display, i_window) != 0);
				});
		}
		return SearchWindows(m_connection->display, [&](const ::Window i_window)
			{
				const auto windowClass = GetClass(i_window);
				return windowClass && (windowClass->second == i_className);
			});
	}

	tWindowId cX11Session::FindWindowByTitle(const std::string& i_title) const
	{
		return SearchWindows(m_connection->display, [&](const ::Window i_window)
			{
				const auto title = GetTitle(i_window);
				return title && (*title == i_title);
			});
	}

	tWindowId cX11Session::WaitForWindowByClass(const std::string& i_className, const std::uint32_t i_timeoutMilliseconds) const
	{
		tWindowId found = 0;
		WaitUntil([&] { return (found = FindWindowByClass(i_className)) != 0; }, i_timeoutMilliseconds, 20);
		return found;
	}

	tWindowId cX11Session::WaitForWindowByTitle(const std::string& i_title, const std::uint32_t i_timeoutMilliseconds) const
	{
		tWindowId found = 0;
		WaitUntil([&] { return (found = FindWindowByTitle(i_title)) != 0; }, i_timeoutMilliseconds, 20);
		return found;
	}

	// Asking for the attributes is the test itself: for a window that is gone the server answers
	// with an error, which HandleError swallows, and Xlib returns 0.
	bool cX11Session::WindowExists(const tWindowId i_window) const
	{
		XWindowAttributes attributes{};
		return m_connection->display && (i_window != 0) && XGetWindowAttributes(m_connection->display, i_window, &attributes);
	}

	bool cX11Session::IsWindowViewable(const tWindowId i_window) const
	{
		XWindowAttributes attributes{};
		// IsViewable means that the window and its ancestors are mapped; a mapped window inside an
		// unmapped frame doesn't count. It may still be covered by others.
		return m_connection->display && (i_window != 0) && XGetWindowAttributes(m_connection->display, i_window, &attributes)
			&& (attributes.map_state == IsViewable);
	}

	// Leaves the outputs untouched on failure. Under Wine it measures the child window that OpenGL
	// draws into, so it fails until that one exists.
	bool cX11Session::GetClientSize(const tWindowId i_window, std::uint32_t& o_width, std::uint32_t& o_height) const
	{
		XWindowAttributes attributes{};
		const ::Window clientArea = GetClientAreaWindow(m_connection->display, i_window);
		if (!m_connection->display || (clientArea == 0) || !XGetWindowAttributes(m_connection->display, clientArea, &attributes))
		{
			return false;
		}
		o_width = static_cast<std::uint32_t>(attributes.width);
		o_height = static_cast<std::uint32_t>(attributes.height);
		return true;
	}

	// Prefers the UTF-8 title of the desktop conventions and falls back to the older WM_NAME when
	// the window doesn't have it.
	std::optional<std::string> cX11Session::GetTitle(const tWindowId i_window) const
	{
		if (auto title = GetStringProperty(i_window, "_NET_WM_NAME"))
		{
			return title;
		}
		return GetWmName(i_window);
	}

	std::optional<std::string> cX11Session::GetWmName(const tWindowId i_window) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return std::nullopt;
		}
		XTextProperty property{};
		if (!XGetWMName(m_connection->display, i_window, &property) || !property.value)
		{
			return std::nullopt;
		}
		std::optional<std::string> result;
		char** list = nullptr;
		int count = 0;
		// A negative result is an error, while a positive one counts characters that couldn't be
		// converted; such a title is still returned with substitutes in their place.
		if ((Xutf8TextPropertyToTextList(m_connection->display, &property, &list, &count) >= Success) && list)
		{
			std::string text;
			for (int i = 0; i < count; ++i)
			{
				text += list[i];
			}
			result = text;
			XFreeStringList(list);
		}
		XFree(property.value);
		return result;
	}

	std::optional<std::pair<std::string, std::string>> cX11Session::GetClass(const tWindowId i_window) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return std::nullopt;
		}
		XClassHint hint{};
		if (!XGetClassHint(m_connection->display, i_window, &hint))
		{
			return std::nullopt;
		}
		// Xlib allocates the two strings separately and leaves both to the caller, so they are
		// copied here and then freed one by one.
		std::pair<std::string, std::string> result(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
		if (hint.res_name)
		{
			XFree(hint.res_name);
		}
		if (hint.res_class)
		{
			XFree(hint.res_class);
		}
		return result;
	}

	std::optional<std::string> cX11Session::GetStringProperty(const tWindowId i_window, const std::string& i_name) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return std::nullopt;
		}
		// The limit counts 32-bit units, so at most 4 MiB are read and a longer value is cut off
		// there.
		const sProperty property(m_connection->display, i_window, i_name, 1 << 20);
		if (!property.isFound || (property.format != 8) || !property.data)
		{
			return std::nullopt;
		}
		// Built from the byte count and not as a C string, so zero bytes inside the value are
		// kept.
		return std::string(reinterpret_cast<const char*>(property.data), property.count);
	}

	std::optional<std::vector<std::uint32_t>> cX11Session::Get32BitProperty(const tWindowId i_window, const std::string& i_name) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return std::nullopt;
		}
		const sProperty property(m_connection->display, i_window, i_name, 1 << 24);
		if (!property.isFound || (property.format != 32) || !property.data)
		{
			return std::nullopt;
		}
		// Xlib hands 32-bit items over as (sign-extended) longs
		const auto* const values = reinterpret_cast<const long*>(property.data);
		std::vector<std::uint32_t> result;
		for (unsigned long i = 0; i < property.count; ++i)
		{
			// The mask removes the sign extension: an item 0xFFFFFFFF that arrives as the long -1
			// becomes 0xFFFFFFFF again.
			result.push_back(static_cast<std::uint32_t>(values[i] & 0xFFFFFFFFl));
		}
		return result;
	}

	bool cX11Session::Set32BitProperty(const tWindowId i_window, const std::string& i_name, const std::string& i_type,
		const std::vector<std::uint32_t>& i_values) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return false;
		}
		Display* const display = m_connection->display;
		// Xlib takes 32-bit items as longs
		const std::vector<long> values(i_values.begin(), i_values.end());
		XChangeProperty(display, i_window, XInternAtom(display, i_name.c_str(), False), XInternAtom(display, i_type.c_str(), False), 32,
			PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
		XSync(display, False);
		// XSync has brought in any error by now, but HandleError swallows it; what is returned is
		// whether the window still exists, not whether the program took notice of the property.
		return WindowExists(i_window);
	}

	std::string cX11Session::GetAtomName(const std::uint32_t i_atom) const
	{
		if (!m_connection->display || (i_atom == 0))
		{
			return {};
		}
		char* const name = XGetAtomName(m_connection->display, static_cast<Atom>(i_atom));
		if (!name)
		{
			return {};
		}
		std::string result(name);
		XFree(name);
		return result;
	}

	std::uint32_t cX11Session::GetAtom(const std::string& i_name) const
	{
		return m_connection->display ? static_cast<std::uint32_t>(XInternAtom(m_connection->display, i_name.c_str(), False)) : 0;
	}

	// The process id that the window's program wrote there itself; 0 when it didn't.
	std::uint32_t cX11Session::GetProcessId(const tWindowId i_window) const
	{
		const auto values = Get32BitProperty(i_window, "_NET_WM_PID");
		return (values && !values->empty()) ? values->front() : 0;
	}

	bool cX11Session::SetInputFocus(const tWindowId i_window)
	{
		// The server refuses the focus to a window that isn't viewable.
		if (!IsWindowViewable(i_window))
		{
			return false;
		}
		LockInput();
		XSetInputFocus(m_connection->display, i_window, RevertToPointerRoot, CurrentTime);
		XSync(m_connection->display, False);
		// Read back from the server, since the request itself has no reply and a window manager or
		// the program may have moved the focus on.
		return GetInputFocus() == i_window;
	}

	// Does nothing without Wine and reports success. Under Wine it sets the focus again every 20
	// ms until the window is seen to have it, or the time-out passes.
	bool cX11Session::FocusForKeys(const tWindowId i_window, const std::uint32_t i_timeoutMilliseconds)
	{
		if (!IsUnderWine())
		{
			return true;
		}
		return WaitUntil([&] { return SetInputFocus(i_window); }, i_timeoutMilliseconds, 20);
	}

	// Without Wine this only watches: the box has to get the focus by itself or from the window
	// manager, and one that never does gives false.
	bool cX11Session::FocusBoxForKeys(const tWindowId i_box, const std::uint32_t i_timeoutMilliseconds)
	{
		if (IsUnderWine())
		{
			return FocusForKeys(i_box, i_timeoutMilliseconds);
		}
		return WaitUntil([&] { return GetInputFocus() == i_box; }, i_timeoutMilliseconds, 20);
	}

	// Counts the session once however often it is called, so one ReleaseInput undoes any number of
	// calls.
	void cX11Session::LockInput()
	{
		if (!m_connection->holdsInput)
		{
			AcquireInputLock();
			m_connection->holdsInput = true;
		}
	}

	void cX11Session::ReleaseInput()
	{
		if (!m_connection->holdsInput)
		{
			return;
		}
		// Goes over a copy, because ReleaseKey erases from keysDown. holdsInput is still true
		// here, so the LockInput inside ReleaseKey does nothing, and the keys are up before
		// another process can get the input.
		for (const std::int32_t key : std::set<std::int32_t>(m_connection->keysDown))
		{
			ReleaseKey(key);
		}
		m_connection->holdsInput = false;
		ReleaseInputLock();
	}

	tWindowId cX11Session::GetInputFocus() const
	{
		if (!m_connection->display)
		{
			return 0;
		}
		::Window focus = 0;
		int revertTo = 0;
		XGetInputFocus(m_connection->display, &focus, &revertTo);
		// Can also be 0 (no focus) or PointerRoot (1, the focus follows the pointer), neither of
		// which is a real window.
		return focus;
	}

	tWindowId cX11Session::GetRootWindow() const
	{
		return m_connection->display ? DefaultRootWindow(m_connection->display) : 0;
	}

	tWindowId cX11Session::GetSelectionOwner(const std::string& i_selection) const
	{
		return m_connection->display ? XGetSelectionOwner(m_connection->display, XInternAtom(m_connection->display, i_selection.c_str(), False)) : 0;
	}

	// The window manager's frame when there is one around the window, otherwise usually the root
	// window; 0 for the root itself or on failure.
	tWindowId cX11Session::GetParent(const tWindowId i_window) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return 0;
		}
		::Window root = 0, parent = 0;
		::Window* children = nullptr;
		unsigned int childCount = 0;
		if (!XQueryTree(m_connection->display, i_window, &root, &parent, &children, &childCount))
		{
			return 0;
		}
		if (children)
		{
			XFree(children);
		}
		return parent;
	}

	bool cX11Session::GetScreenPosition(const tWindowId i_window, int& o_x, int& o_y) const
	{
		::Window child = 0;
		// Translates the window's own corner (0, 0) to the root. The position in the window's
		// attributes wouldn't do, as it is relative to the parent, which may be a frame.
		return m_connection->display && (i_window != 0)
			&& XTranslateCoordinates(m_connection->display, i_window, DefaultRootWindow(m_connection->display), 0, 0, &o_x, &o_y, &child);
	}

	// Asks the window manager to do something with i_window. The event goes to the root window
	// with the two substructure masks, which is where a window manager listens. True means that it
	// was sent, not that anybody acted on it.
	bool cX11Session::SendRootMessage(const tWindowId i_window, const std::string& i_type, const std::vector<std::uint32_t>& i_values) const
	{
		// A client message has room for five 32-bit items.
		if (!m_connection->display || (i_window == 0) || (i_values.size() > 5))
		{
			return false;
		}
		Display* const display = m_connection->display;
		XEvent event{};
		event.xclient.type = ClientMessage;
		event.xclient.window = i_window;
		event.xclient.message_type = XInternAtom(display, i_type.c_str(), False);
		event.xclient.format = 32;
		for (std::size_t i = 0; i < i_values.size(); ++i)
		{
			event.xclient.data.l[i] = static_cast<long>(i_values[i]);
		}
		const Status sent = XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
		XSync(display, False);
		return sent != 0;
	}

	// The polite way to close a window, as its close button does: the program gets
	// WM_DELETE_WINDOW and decides for itself, so wait for the effect separately.
	bool cX11Session::SendCloseRequest(const tWindowId i_window) const
	{
		if (!m_connection->display || (i_window == 0))
		{
			return false;
		}
		Display* const display = m_connection->display;
		XEvent event{};
		event.xclient.type = ClientMessage;
		event.xclient.window = i_window;
		event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
		event.xclient.format = 32;
		event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
		event.xclient.data.l[1] = CurrentTime;
		// With an empty event mask the event goes to the client that created the window, so this
		// works without a window manager.
		const Status sent = XSendEvent(display, i_window, False, NoEventMask, &event);
		XSync(display, False);
		return sent != 0;
	}

	// Removes the window from outside, without asking its program.
	bool cX11Session::DestroyWindow(const tWindowId i_window) const
	{
		if (!WindowExists(i_window))
		{
			return false;
		}
		XDestroyWindow(m_connection->display, i_window);
		XSync(m_connection->display, False);
		return !WindowExists(i_window);
	}

	// Cuts the owning program's whole connection to the X server, so its other windows on that
	// connection go as well.
	bool cX11Session::KillClient(const tWindowId i_window) const
	{
		if (!WindowExists(i_window))
		{
			return false;
		}
		XKillClient(m_connection->display, i_window);
		XSync(m_connection->display, False);
		return true;
	}

	namespace
	{
		// XTEST wants the key's code on the current keyboard, so the symbol is looked up there; 0
		// means that no key carries it. CurrentTime is 0 and stands for no delay here.
		bool FakeKey(Display* const i_display, const std::int32_t i_virtualKey, const bool i_isDown)
		{
			const KeySym keySym = GetKeySym(i_virtualKey);
			if (!i_display || (keySym == NoSymbol))
			{
				return false;
			}
			const KeyCode keyCode = XKeysymToKeycode(i_display, keySym);
			if ((keyCode == 0) || !XTestFakeKeyEvent(i_display, keyCode, i_isDown ? True : False, CurrentTime))
			{
				return false;
			}
			XSync(i_display, False);
			return true;
		}
	}

	bool cX11Session::PressKey(const std::int32_t i_virtualKey)
	{
		LockInput();
		if (!FakeKey(m_connection->display, i_virtualKey, true))
		{
			return false;
		}
		// Noted only after the press went through, so ReleaseInput doesn't release keys that were
		// never down.
		m_connection->keysDown.insert(i_virtualKey);
		return true;
	}

	bool cX11Session::ReleaseKey(const std::int32_t i_virtualKey)
	{
		LockInput();
		m_connection->keysDown.erase(i_virtualKey);
		return FakeKey(m_connection->display, i_virtualKey, false);
	}

	// Sleeps with the key down: a program that polls the keyboard once per frame misses a tap
	// shorter than its frame.
	bool cX11Session::TapKey(const std::int32_t i_virtualKey, const std::uint32_t i_holdMilliseconds)
	{
		if (!PressKey(i_virtualKey))
		{
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(i_holdMilliseconds));
		return ReleaseKey(i_virtualKey);
	}

	// Clicks at a point given relative to i_window. Real pointer events reach whichever window is
	// on top there, so it raises the window and clicks only once the server confirms it, after at
	// most 20 tries with 10 ms between them.
	bool cX11Session::ClickAt(const tWindowId i_window, const int i_x, const int i_y)
	{
		Display* const display = m_connection->display;
		if (!display || !IsWindowViewable(i_window))
		{
			return false;
		}
		LockInput();
		const ::Window root = DefaultRootWindow(display);
		// The window (or the frame around it) must be the top one at that point
		for (int attempt = 0; attempt < 20; ++attempt)
		{
			// A window manager may receive this as a request and carry it out later, which is why
			// one look isn't enough.
			XRaiseWindow(display, i_window);
			XSync(display, False);
			int rootX = 0, rootY = 0, x = 0, y = 0;
			::Window child = 0, inner = 0;
			// The first call turns the point into screen coordinates: for a window at (100, 50),
			// the point (10, 20) is (110, 70). The second asks which child of the root lies there,
			// and overwrites the child that the first one found.
			if (!XTranslateCoordinates(display, i_window, root, i_x, i_y, &rootX, &rootY, &child)
				|| !XTranslateCoordinates(display, root, root, rootX, rootY, &x, &y, &child))
			{
				return false;
			}
			// Without a frame that child is the window itself; with one it is the frame, and a
			// further step down must arrive at the window.
			const bool isOnTop = (child == i_window)
				|| (XTranslateCoordinates(display, root, child, rootX, rootY, &x, &y, &inner) && (inner == i_window));
			if (isOnTop)
			{
				const bool isDone = XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime)
					&& XTestFakeButtonEvent(display, Button1, True, CurrentTime) && XTestFakeButtonEvent(display, Button1, False, CurrentTime);
				XSync(display, False);
				return isDone;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	bool cX11Session::ReadPixels(const tWindowId i_window, sImage& o_image) const
	{
		return ReadPixels(i_window, o_image, 0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
	}

	// The image has the size of the whole client area, and pixels outside the rectangle stay
	// black, so coordinates in it match the window's whichever part was read.
	bool cX11Session::ReadPixels(const tWindowId i_window, sImage& o_image, const int i_left, const int i_top, const int i_right,
		const int i_bottom) const
	{
		Display* const display = m_connection->display;
		const ::Window clientArea = GetClientAreaWindow(display, i_window);
		XWindowAttributes attributes{};
		if (!display || (clientArea == 0) || !XGetWindowAttributes(display, clientArea, &attributes) || (attributes.map_state != IsViewable)
			|| !attributes.visual)
		{
			return false;
		}
		// The right edge is clamped from left upwards, so it can't lie before it. In a window 640
		// wide, i_left = 700 and i_right = 800 both become 640, an empty rectangle.
		const int left = std::clamp(i_left, 0, attributes.width), right = std::clamp(i_right, left, attributes.width);
		const int top = std::clamp(i_top, 0, attributes.height), bottom = std::clamp(i_bottom, top, attributes.height);
		o_image.width = static_cast<std::uint32_t>(attributes.width);
		o_image.height = static_cast<std::uint32_t>(attributes.height);
		o_image.rgb.assign(std::size_t{ o_image.width } * o_image.height * 3, 0);
		// The server rejects an image without width or height, so an empty rectangle counts as
		// read and gives a black image.
		if ((right == left) || (bottom == top))
		{
			return true;
		}
		// Fails when the window goes away in between or the rectangle isn't wholly on the screen;
		// o_image then already has its new size, filled with black.
		XImage* const image = XGetImage(display, clientArea, left, top, static_cast<unsigned int>(right - left),
			static_cast<unsigned int>(bottom - top), AllPlanes, ZPixmap);
		if (!image)
		{
			return false;
		}
		const Visual& visual = *attributes.visual;
		for (int y = top; y < bottom; ++y)
		{
			// The first byte of this row's part: for a width of 640, y = 2 and left = 10 it is
			// (1280 + 10) * 3 = 3870.
			std::size_t index = (static_cast<std::size_t>(y) * o_image.width + static_cast<std::size_t>(left)) * 3;
			for (int x = left; x < right; ++x)
			{
				// The fetched image starts at the rectangle's corner, so its coordinates are
				// counted from there.
				const unsigned long pixel = XGetPixel(image, x - left, y - top);
				o_image.rgb[index++] = ScaleChannel(pixel, visual.red_mask);
				o_image.rgb[index++] = ScaleChannel(pixel, visual.green_mask);
				o_image.rgb[index++] = ScaleChannel(pixel, visual.blue_mask);
			}
		}
		XDestroyImage(image);
		return true;
	}
}

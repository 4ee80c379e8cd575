// The message box: a small transient dialog with an information mark, the text in a core X font and
// one OK button. It runs its own event loop on a connection of its own, so it works from any thread
// and never takes events away from the program's windows.
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/MessageBox.h"
#include "Engine/Platform/Terminal.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quellon::Platform::X11
{
	namespace
	{
		constexpr int Margin = 16;
		constexpr int MarkSize = 32;
		constexpr int ButtonWidth = 88, ButtonHeight = 26;
		constexpr int MinimumWidth = 260;
		// Counted in characters, not pixels: a line of 72 stays whole and a 73rd character makes
		// it wrap. The pixel width is measured only afterwards, in Create.
		constexpr std::size_t WrapColumns = 72;
		constexpr std::size_t TabColumns = 4;

		using tLine = std::vector<char32_t>;

		// UTF-8 to code points; a broken sequence becomes U+FFFD instead of ending the text
		std::u32string DecodeUtf8(const char* const i_text)
		{
			std::u32string result;
			const auto* bytes = reinterpret_cast<const unsigned char*>(i_text);
			const std::size_t length = std::strlen(i_text);
			for (std::size_t i = 0; i < length;)
			{
				// The lead byte gives the sequence's length and its first bits; each further byte
				// adds six. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC. A byte that
				// fits none of the patterns, such as a stray 0x80, leaves count at 0 and is
				// invalid.
				const unsigned char lead = bytes[i];
				std::size_t count = 0;
				char32_t codePoint = 0;
				if (lead < 0x80) { codePoint = lead; count = 1; }
				else if ((lead & 0xE0) == 0xC0) { codePoint = lead & 0x1Fu; count = 2; }
				else if ((lead & 0xF0) == 0xE0) { codePoint = lead & 0x0Fu; count = 3; }
				else if ((lead & 0xF8) == 0xF0) { codePoint = lead & 0x07u; count = 4; }
				// The length test comes before the loop reads any further byte, so a sequence cut
				// off at the text's end is never read past it.
				bool isValid = (count != 0) && (i + count <= length);
				for (std::size_t k = 1; isValid && (k < count); ++k)
				{
					isValid = (bytes[i + k] & 0xC0) == 0x80;
					codePoint = (codePoint << 6) | (bytes[i + k] & 0x3Fu);
				}
				if (!isValid)
				{
					result.push_back(U'\uFFFD');
					// Only the lead byte is skipped, so a good character right after a broken one
					// survives: C3 41 gives U+FFFD and then "A".
					++i;
					continue;
				}
				result.push_back(codePoint);
				i += count;
			}
			return result;
		}

		// Lines at the text's line breaks, tabs expanded, and long lines wrapped at a blank where there is one
		std::vector<tLine> BreakIntoLines(const std::u32string& i_text)
		{
			// Starting with one empty line keeps back() valid from the first character on, and
			// makes an empty text one empty line rather than none.
			std::vector<tLine> lines(1);
			for (const char32_t character : i_text)
			{
				if (character == U'\n')
				{
					lines.emplace_back();
					continue;
				}
				if (character == U'\r')
				{
					// Dropped so that a CR LF pair counts as one line break.
					continue;
				}
				if (character == U'\t')
				{
					// A tab adds at least one blank and stops at the next multiple of 4: from
					// column 3 it adds one, from column 4 it adds four.
					do
					{
						lines.back().push_back(U' ');
					} while ((lines.back().size() % TabColumns) != 0);
				}
				else
				{
					lines.back().push_back(character);
				}
				while (lines.back().size() > WrapColumns)
				{
					tLine& line = lines.back();
					std::size_t breakAt = WrapColumns;
					// Looks backwards from index 72 to 37 for a blank. One at index 72 still
					// leaves a full 72 columns; with none in that range the line is cut hard at
					// 72, so a break never leaves a line of 36 columns or fewer.
					for (std::size_t i = WrapColumns; i > WrapColumns / 2; --i)
					{
						if (line[i] == U' ')
						{
							breakAt = i;
							break;
						}
					}
					// The tail is copied before resize drops it. The push_back below may move the
					// lines in memory, so the reference "line" must not be used after it.
					tLine rest(line.begin() + static_cast<std::ptrdiff_t>(breakAt), line.end());
					line.resize(breakAt);
					// The blank at the break goes away with it
					if (!rest.empty() && (rest.front() == U' '))
					{
						rest.erase(rest.begin());
					}
					lines.push_back(std::move(rest));
				}
			}
			return lines;
		}

		// One dialog on a connection that the caller opens and closes. Create must succeed before
		// Run is called; Run then handles events until the box is to close, and the destructor
		// frees what Create made. The text and caption are borrowed pointers and must outlive the
		// object.
		class cMessageBox
		{
		public:
			cMessageBox(Display* const i_display, const ::Window i_owner, const char* const i_text, const char* const i_caption)
				: m_display(i_display), m_owner(i_owner), m_text(i_text), m_caption(i_caption),
				m_lines(BreakIntoLines(DecodeUtf8(i_text)))
			{
			}
			// A copy would free the same window, graphics context and font a second time.
			cMessageBox(const cMessageBox&) = delete;
			cMessageBox& operator=(const cMessageBox&) = delete;

			// Each resource is tested first, so this also cleans up after a Create that stopped
			// early. The final XSync makes the server finish these requests before the caller
			// closes the connection.
			~cMessageBox()
			{
				if (m_window)
				{
					XDestroyWindow(m_display, m_window);
				}
				if (m_gc)
				{
					XFreeGC(m_display, m_gc);
				}
				if (m_font)
				{
					XFreeFont(m_display, m_font);
				}
				XSync(m_display, False);
			}

			// The order matters: the font decides the text's measurements, those decide the size,
			// and the size is needed to place the box. A window the server refuses still gets an
			// id here, since its error arrives later; the caller's error trap catches that case.
			bool Create()
			{
				LoadFont();
				const int screen = DefaultScreen(m_display);
				m_background = GetColor("#ececec", WhitePixel(m_display, screen));
				m_foreground = BlackPixel(m_display, screen);
				m_markColor = GetColor("#2a62c9", BlackPixel(m_display, screen));
				m_markTextColor = WhitePixel(m_display, screen);
				m_buttonColor = GetColor("#f8f8f8", WhitePixel(m_display, screen));
				m_borderColor = GetColor("#707070", BlackPixel(m_display, screen));

				int textWidth = 0;
				for (const tLine& line : m_lines)
				{
					textWidth = std::max(textWidth, MeasureLine(line));
				}
				m_lineHeight = m_font ? (m_font->ascent + m_font->descent + 2) : 14;
				const int textHeight = std::max(MarkSize, static_cast<int>(m_lines.size()) * m_lineHeight);
				const int maxHeight = DisplayHeight(m_display, screen) - 2 * Margin;
				m_width = std::max(MinimumWidth, Margin + MarkSize + Margin + textWidth + Margin);
				m_height = std::min(maxHeight, Margin + textHeight + Margin + ButtonHeight + Margin);
				m_width = std::min(m_width, DisplayWidth(m_display, screen));
				m_buttonX = (m_width - ButtonWidth) / 2;
				// Measured from the bottom edge, so the button stays inside the box when a long
				// text has its height capped; Draw then leaves out the lines that don't fit.
				m_buttonY = m_height - Margin - ButtonHeight;

				int x = 0, y = 0;
				PlaceOverOwner(x, y);

				XSetWindowAttributes attributes{};
				attributes.background_pixel = m_background;
				// HandleEvent depends on these: StructureNotifyMask brings the MapNotify on which
				// it takes the focus, and ExposureMask the events that make it draw.
				attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
				m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned int>(m_width),
					static_cast<unsigned int>(m_height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
					&attributes);
				if (!m_window)
				{
					return false;
				}
				m_gc = XCreateGC(m_display, m_window, 0, nullptr);
				if (m_font)
				{
					XSetFont(m_display, m_gc, m_font->fid);
				}
				// Set before the window is mapped, because a window manager reads the hints and
				// the initial state when it handles the mapping.
				SetProperties(x, y);
				XMapRaised(m_display, m_window);
				XFlush(m_display);
				return true;
			}

			// Until Return, Escape, a click on OK or the close box, or a request to end the program
			void Run()
			{
				while (true)
				{
					// Checked on every turn; the poll's timeout below makes that happen even when
					// no X event arrives.
					if (GetEndRequestSignal() != 0)
					{
						SayEndRequest();
						return;
					}
					// Messages that other threads send to this thread's windows are still answered
					DispatchSentMessages();
					// The queue has to be emptied before the poll: events that Xlib has already
					// read no longer make the connection readable. XPending also sends any
					// requests still buffered.
					while (XPending(m_display) > 0)
					{
						XEvent event{};
						XNextEvent(m_display, &event);
						if (HandleEvent(event))
						{
							return;
						}
					}
					pollfd connection{ ConnectionNumber(m_display), POLLIN, 0 };
					// Waits at most 50 ms, so end requests and sent messages are not held up by a
					// quiet connection. The result isn't needed, as the next turn checks
					// everything again.
					poll(&connection, 1, 50);
				}
			}

		private:
			// Takes the first name the server can load. If none loads, m_font stays null, and the
			// measuring and layout use fixed sizes instead.
			void LoadFont()
			{
				// A Unicode core font where the server has one, else any fixed font
				for (const char* const name : { "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1",
						"-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed", "*" })
				{
					m_font = XLoadQueryFont(m_display, name);
					if (m_font)
					{
						// A font with rows other than row 0 is indexed by two bytes and needs the
						// 16-bit text calls; the others take one byte per character.
						m_isTwoByteFont = (m_font->min_byte1 != 0) || (m_font->max_byte1 != 0);
						return;
					}
				}
			}

			// Falls back to the caller's black or white pixel when the name can't be parsed or the
			// colour can't be allocated, so the box stays readable.
			unsigned long GetColor(const char* const i_name, const unsigned long i_fallback)
			{
				XColor color{};
				const Colormap colormap = DefaultColormap(m_display, DefaultScreen(m_display));
				if (XParseColor(m_display, colormap, i_name, &color) && XAllocColor(m_display, colormap, &color))
				{
					return color.pixel;
				}
				return i_fallback;
			}

			std::vector<XChar2b> ToTwoByte(const tLine& i_line) const
			{
				std::vector<XChar2b> characters;
				characters.reserve(i_line.size());
				for (const char32_t character : i_line)
				{
					// XChar2b holds 16 bits, high byte first: U+20AC becomes 0x20, 0xAC. Anything
					// above U+FFFF is shown as the replacement character.
					const char32_t shown = (character > 0xFFFF) ? U'\uFFFD' : character;
					characters.push_back(XChar2b{ static_cast<unsigned char>(shown >> 8), static_cast<unsigned char>(shown & 0xFF) });
				}
				return characters;
			}

			std::string ToLatin1(const tLine& i_line) const
			{
				std::string characters;
				characters.reserve(i_line.size());
				for (const char32_t character : i_line)
				{
					// Latin-1 equals the first 256 code points, so U+00E9 becomes the byte 0xE9,
					// while U+20AC becomes a question mark.
					characters.push_back((character > 0xFF) ? '?' : static_cast<char>(character));
				}
				return characters;
			}

			// Must convert the text the same way as DrawLine, or the box's width and the centred
			// OK would not match what is drawn.
			int MeasureLine(const tLine& i_line) const
			{
				if (!m_font)
				{
					return static_cast<int>(i_line.size()) * 7;
				}
				if (m_isTwoByteFont)
				{
					const std::vector<XChar2b> characters = ToTwoByte(i_line);
					return XTextWidth16(m_font, characters.data(), static_cast<int>(characters.size()));
				}
				const std::string characters = ToLatin1(i_line);
				return XTextWidth(m_font, characters.data(), static_cast<int>(characters.size()));
			}

			void DrawLine(const int i_x, const int i_baseline, const tLine& i_line)
			{
				// Without a loaded font the flag is still false, so the text goes out as Latin-1
				// in the graphics context's default font.
				if (m_isTwoByteFont)
				{
					const std::vector<XChar2b> characters = ToTwoByte(i_line);
					XDrawString16(m_display, m_window, m_gc, i_x, i_baseline, characters.data(), static_cast<int>(characters.size()));
				}
				else
				{
					const std::string characters = ToLatin1(i_line);
					XDrawString(m_display, m_window, m_gc, i_x, i_baseline, characters.data(), static_cast<int>(characters.size()));
				}
			}

			void PlaceOverOwner(int& o_x, int& o_y)
			{
				const int screen = DefaultScreen(m_display);
				int centerX = DisplayWidth(m_display, screen) / 2, centerY = DisplayHeight(m_display, screen) / 2;
				if (m_owner)
				{
					// The owner can be destroyed at any moment, and asking about a window that is
					// gone raises an X error; the trap turns that into the branch below.
					cErrorTrap trap(m_display);
					::Window root = 0, child = 0;
					int x = 0, y = 0, rootX = 0, rootY = 0;
					unsigned int width = 0, height = 0, border = 0, depth = 0;
					if (XGetGeometry(m_display, m_owner, &root, &x, &y, &width, &height, &border, &depth)
						&& XTranslateCoordinates(m_display, m_owner, root, 0, 0, &rootX, &rootY, &child) && (trap.Finish() == Success))
					{
						centerX = rootX + static_cast<int>(width) / 2;
						centerY = rootY + static_cast<int>(height) / 2;
					}
					else
					{
						// The owner has gone; the box goes without one
						m_owner = 0;
					}
				}
				// Centres the box, but never lets it start left of or above the screen: an owner
				// centred at x 500 puts a box 260 wide at 370, one centred at 100 puts it at 0.
				o_x = std::max(0, centerX - m_width / 2);
				o_y = std::max(0, centerY - m_height / 2);
			}

			void SetProperties(const int i_x, const int i_y)
			{
				SetTitleProperties(m_display, m_window, m_caption);
				// The text itself, so that tools and tests can read what the box says
				XChangeProperty(m_display, m_window, GetAtom(m_display, "_QUELLON_MESSAGE_TEXT"), GetAtom(m_display, "UTF8_STRING"), 8,
					PropModeReplace, reinterpret_cast<const unsigned char*>(m_text), static_cast<int>(std::strlen(m_text)));

				XClassHint classHint{};
				char name[] = "quellon-message-box";
				char className[] = "QuellonMessageBox";
				classHint.res_name = name;
				classHint.res_class = className;
				XSetClassHint(m_display, m_window, &classHint);

				Atom deleteWindow = GetAtom(m_display, "WM_DELETE_WINDOW");
				// Asks the window manager to send a message when the close box is clicked, which
				// HandleEvent recognises, instead of cutting the connection.
				XSetWMProtocols(m_display, m_window, &deleteWindow, 1);
				// Xlib reads format 32 properties as an array of long, even where long has 64
				// bits, so this may not be an int. The Atom values below have the right size
				// already.
				const long processId = static_cast<long>(getpid());
				XChangeProperty(m_display, m_window, GetAtom(m_display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
					reinterpret_cast<const unsigned char*>(&processId), 1);
				if (m_owner)
				{
					XSetTransientForHint(m_display, m_window, m_owner);
				}
				const Atom windowType = GetAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG");
				XChangeProperty(m_display, m_window, GetAtom(m_display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
					reinterpret_cast<const unsigned char*>(&windowType), 1);
				const Atom modal = GetAtom(m_display, "_NET_WM_STATE_MODAL");
				XChangeProperty(m_display, m_window, GetAtom(m_display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
					reinterpret_cast<const unsigned char*>(&modal), 1);

				if (XSizeHints* const sizeHints = XAllocSizeHints())
				{
					// Equal minimum and maximum sizes make the box fixed, which the layout relies
					// on: it is computed once in Create and never again.
					sizeHints->flags = PPosition | PSize | PMinSize | PMaxSize;
					sizeHints->x = i_x;
					sizeHints->y = i_y;
					sizeHints->width = sizeHints->min_width = sizeHints->max_width = m_width;
					sizeHints->height = sizeHints->min_height = sizeHints->max_height = m_height;
					XSetWMNormalHints(m_display, m_window, sizeHints);
					XFree(sizeHints);
				}
				if (XWMHints* const hints = XAllocWMHints())
				{
					hints->flags = InputHint | StateHint;
					hints->input = True;
					hints->initial_state = NormalState;
					XSetWMHints(m_display, m_window, hints);
					XFree(hints);
				}
			}

			void Draw()
			{
				XClearWindow(m_display, m_window);
				// The information mark: a blue disc with a white "i"
				const int markX = Margin, markY = Margin;
				XSetForeground(m_display, m_gc, m_markColor);
				// X measures arcs in 64ths of a degree, so 360 * 64 is the full circle.
				XFillArc(m_display, m_window, m_gc, markX, markY, MarkSize, MarkSize, 0, 360 * 64);
				XSetForeground(m_display, m_gc, m_markTextColor);
				XFillArc(m_display, m_window, m_gc, markX + MarkSize / 2 - 2, markY + 6, 5, 5, 0, 360 * 64);
				XFillRectangle(m_display, m_window, m_gc, markX + MarkSize / 2 - 2, markY + 13, 4, 13);

				XSetForeground(m_display, m_gc, m_foreground);
				const int textX = Margin + MarkSize + Margin;
				int baseline = Margin + (m_font ? m_font->ascent : 11);
				for (const tLine& line : m_lines)
				{
					// Leaves out the lines that would run into the button's margin when the height
					// was capped.
					if (baseline > m_buttonY - Margin)
					{
						break;
					}
					DrawLine(textX, baseline, line);
					baseline += m_lineHeight;
				}

				XSetForeground(m_display, m_gc, m_buttonColor);
				XFillRectangle(m_display, m_window, m_gc, m_buttonX, m_buttonY, ButtonWidth, ButtonHeight);
				XSetForeground(m_display, m_gc, m_isButtonPressed ? m_markColor : m_borderColor);
				// XDrawRectangle covers one pixel more than the width and height given, so the 1
				// taken off keeps the border on the button's own area.
				XDrawRectangle(m_display, m_window, m_gc, m_buttonX, m_buttonY, ButtonWidth - 1, ButtonHeight - 1);
				XSetForeground(m_display, m_gc, m_foreground);
				const tLine ok{ U'O', U'K' };
				const int okWidth = MeasureLine(ok);
				// Centres the letters' full height: with ascent 11 and descent 2 the baseline lies
				// (26 + 9) / 2 = 17 pixels below the button's top.
				const int okBaseline = m_buttonY + (ButtonHeight + (m_font ? (m_font->ascent - m_font->descent) : 10)) / 2;
				DrawLine(m_buttonX + (ButtonWidth - okWidth) / 2, okBaseline, ok);
				XFlush(m_display);
			}

			bool IsOnButton(const int i_x, const int i_y) const
			{
				return (i_x >= m_buttonX) && (i_x < m_buttonX + ButtonWidth) && (i_y >= m_buttonY) && (i_y < m_buttonY + ButtonHeight);
			}

			// True when the box is to close
			bool HandleEvent(XEvent& io_event)
			{
				switch (io_event.type)
				{
				case Expose:
					// The count tells how many Expose events still follow; drawing at the last one
					// avoids repainting the whole box for each.
					if (io_event.xexpose.count == 0)
					{
						Draw();
					}
					return false;
				case MapNotify:
				{
					// The keys go to the box while it is open
					cErrorTrap trap(m_display, false);
					// Only a viewable window can take the focus, so this waits for MapNotify. The
					// window may be hidden again before the request arrives, which is an X error,
					// hence the trap.
					XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
					XFlush(m_display);
					return false;
				}
				case KeyPress:
				{
					// Index 0 is the key without modifiers, so Shift or Caps Lock makes no
					// difference.
					const KeySym key = XLookupKeysym(&io_event.xkey, 0);
					return (key == XK_Return) || (key == XK_KP_Enter) || (key == XK_Escape);
				}
				case ButtonPress:
					if ((io_event.xbutton.button == Button1) && IsOnButton(io_event.xbutton.x, io_event.xbutton.y))
					{
						// The press only arms the button. The box closes when the release is on
						// the button too; releasing elsewhere cancels the click.
						m_isButtonPressed = true;
						Draw();
					}
					return false;
				case ButtonRelease:
					if ((io_event.xbutton.button == Button1) && m_isButtonPressed)
					{
						m_isButtonPressed = false;
						if (IsOnButton(io_event.xbutton.x, io_event.xbutton.y))
						{
							return true;
						}
						Draw();
					}
					return false;
				case ClientMessage:
					// The format is tested before data.l is read, because the message's data is a
					// union that holds longs only in format 32.
					return (io_event.xclient.message_type == GetAtom(m_display, "WM_PROTOCOLS")) && (io_event.xclient.format == 32)
						&& (static_cast<Atom>(io_event.xclient.data.l[0]) == GetAtom(m_display, "WM_DELETE_WINDOW"));
				default:
					return false;
				}
			}

			Display* m_display = nullptr;
			::Window m_owner = 0;
			const char* m_text = nullptr;
			const char* m_caption = nullptr;
			std::vector<tLine> m_lines;
			::Window m_window = 0;
			GC m_gc = nullptr;
			XFontStruct* m_font = nullptr;
			bool m_isTwoByteFont = false;
			bool m_isButtonPressed = false;
			unsigned long m_background = 0, m_foreground = 0, m_markColor = 0, m_markTextColor = 0, m_buttonColor = 0, m_borderColor = 0;
			int m_width = 0, m_height = 0, m_lineHeight = 0, m_buttonX = 0, m_buttonY = 0;
		};
	}
}

namespace quellon::Platform
{
	// Blocks the calling thread until the box closes. A null text or caption counts as empty. When
	// no box can be shown, the message goes to standard error and the last error is set.
	void ShowMessageBox(const tWindow i_owner, const char* const i_text, const char* const i_caption)
	{
		const char* const text = i_text ? i_text : "";
		const char* const caption = i_caption ? i_caption : "";
		Display* const display = X11::OpenDisplay();
		if (!display)
		{
			// Nobody can see a box without a display: the text goes where a person or a log can read it
			WriteToStandardError(std::string(caption) + ": " + text + "\n");
			SetLastError(ErrorCodes::NoDisplay);
			return;
		}
		{
			// The box lives in a scope of its own, since its destructor still sends requests and
			// has to run before the connection is closed.
			X11::cMessageBox box(display, i_owner ? X11::GetNativeWindow(i_owner) : 0, text, caption);
			bool isCreated = false;
			{
				X11::cErrorTrap trap(display);
				// Finish comes after Create so that the errors of its requests are counted too.
				// The trap ends with this block and doesn't span the event loop.
				isCreated = box.Create() && (trap.Finish() == Success);
			}
			if (isCreated)
			{
				box.Run();
			}
			else
			{
				WriteToStandardError(std::string(caption) + ": " + text + "\n");
				SetLastError(ErrorCodes::XRequestFailed);
			}
		}
		// Must come before XCloseDisplay, after which the pointer no longer names a connection.
		X11::ForgetDisplay(display);
		XCloseDisplay(display);
	}
}

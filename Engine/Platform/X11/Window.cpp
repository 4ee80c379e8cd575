// The X11 hooks of windows (Engine/Platform/Hooks.h): an X window on the creating thread's
// connection with the hints that give it its identity, its title and its style, and the calls that
// read and change its geometry. The front has checked the handle and keeps the record.
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Hooks.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace quellon::Platform::X11
{
	namespace
	{
		// The size a window starts with; the program sizes its windows right after creating them
		constexpr unsigned int InitialWidth = 640, InitialHeight = 480;

		// _MOTIF_WM_HINTS: the decorations and functions that window managers offer
		constexpr unsigned long MotifHintsFunctions = 1ul << 0, MotifHintsDecorations = 1ul << 1;
		// Resizing (bit 1) and maximizing (bit 4) are left out, to match the fixed size in the
		// size hints.
		constexpr unsigned long MotifFunctionMove = 1ul << 2, MotifFunctionMinimize = 1ul << 3, MotifFunctionClose = 1ul << 5;
		constexpr unsigned long MotifDecorBorder = 1ul << 1, MotifDecorTitle = 1ul << 3, MotifDecorMenu = 1ul << 4,
			MotifDecorMinimize = 1ul << 5;

		// The calls that the program's fault-hook build fails on demand, with the error each leaves
		struct sFault
		{
			const char* operation = nullptr;    // null: never failed on demand
			std::uint32_t errorCode = 0;
		};
		constexpr sFault Faults[] = {
			{ "RegisterWindowClass", ENOMEM },
			{ nullptr, 0 },    // UnregisterWindowClass
			{ "CreateWindow", ErrorCodes::XRequestFailed },
			{ nullptr, 0 },    // DestroyWindow
			{ nullptr, 0 },    // SetWindowUserData
			{ "GetWindowRect", ErrorCodes::XRequestFailed },
			{ "GetClientRect", ErrorCodes::XRequestFailed },
			{ "MoveWindow", ErrorCodes::XRequestFailed },
		};
		static_assert(std::size(Faults) == Hooks::FailableCallCount, "a row for every failable call, in its order");

		struct sPosition
		{
			int x = 0, y = 0;
		};

		// A window that can't be resized: minimum = maximum = the client size. A position goes into
		// the hints only when the program asked for one; otherwise a window manager places the window.
		void SetFixedSizeHints(Display* const i_display, const ::Window i_window, const std::optional<sPosition>& i_position,
			const unsigned int i_width, const unsigned int i_height)
		{
			// Null when memory is short; the window then keeps the hints it had.
			XSizeHints* const hints = XAllocSizeHints();
			if (!hints)
			{
				return;
			}
			hints->flags = PMinSize | PMaxSize | PSize;
			if (i_position)
			{
				// USPosition marks the position as the user's choice, which window managers tend
				// to honour over their own placement. Without the flag x and y are ignored.
				hints->flags |= USPosition;
				hints->x = i_position->x;
				hints->y = i_position->y;
			}
			hints->width = hints->min_width = hints->max_width = static_cast<int>(i_width);
			hints->height = hints->min_height = hints->max_height = static_cast<int>(i_height);
			XSetWMNormalHints(i_display, i_window, hints);
			XFree(hints);
		}

		void SetMainStyleHints(Display* const i_display, const ::Window i_window)
		{
			// The flags (3) announce that the functions (4 + 8 + 32 = 44) and the decorations (2 +
			// 8 + 16 + 32 = 58) are filled in; the last two entries are not announced. The
			// elements are long because Xlib expects that for format 32.
			const long motifHints[5] = {
				static_cast<long>(MotifHintsFunctions | MotifHintsDecorations),
				static_cast<long>(MotifFunctionMove | MotifFunctionMinimize | MotifFunctionClose),
				static_cast<long>(MotifDecorBorder | MotifDecorTitle | MotifDecorMenu | MotifDecorMinimize),
				0, 0 };
			const Atom motifAtom = GetAtom(i_display, "_MOTIF_WM_HINTS");
			XChangeProperty(i_display, i_window, motifAtom, motifAtom, 32, PropModeReplace,
				reinterpret_cast<const unsigned char*>(motifHints), 5);
			// These hints pin the window to 640 x 480 until MoveWindow replaces them with the new
			// size.
			SetFixedSizeHints(i_display, i_window, std::nullopt, InitialWidth, InitialHeight);
		}

		void SetIdentity(Display* const i_display, const ::Window i_window, const Front::sClassRecord& i_class)
		{
			// WM_CLASS carries the class name as both instance and class, so any client can find the window
			XClassHint classHint{};
			classHint.res_name = const_cast<char*>(i_class.name.c_str());
			classHint.res_class = const_cast<char*>(i_class.name.c_str());
			XSetClassHint(i_display, i_window, &classHint);

			Atom deleteWindow = GetAtom(i_display, "WM_DELETE_WINDOW");
			XSetWMProtocols(i_display, i_window, &deleteWindow, 1);

			XWMHints* const hints = XAllocWMHints();
			if (hints)
			{
				hints->flags = InputHint | StateHint;
				hints->input = True;
				hints->initial_state = NormalState;
				XSetWMHints(i_display, i_window, hints);
				XFree(hints);
			}

			const long processId = static_cast<long>(getpid());
			XChangeProperty(i_display, i_window, GetAtom(i_display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
				reinterpret_cast<const unsigned char*>(&processId), 1);
		}
	}

	::Window GetNativeWindow(const tWindow i_window)
	{
		Front::sWindowRecord record;
		return Front::FindWindow(i_window, record) ? ToNative(record) : 0;
	}
}

namespace quellon::Platform::Hooks
{
	bool FailOnDemand([[maybe_unused]] const eFailableCall i_call)
	{
#if defined(QUELLON_FAULT_INJECTION)
		const X11::sFault& fault = X11::Faults[static_cast<std::size_t>(i_call)];
		if (fault.operation)
		{
			QUELLON_INJECT_FAULT(fault.operation, fault.errorCode, true);
		}
#else
		static_cast<void>(X11::Faults);
#endif
		return false;
	}

	bool CreateNativeWindow(const Front::sClassRecord& i_class, const char* const i_title, const eWindowStyle i_style, Front::sNativeWindow& o_native)
	{
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return false;
		}
		::Window native = 0;
		{
			X11::cErrorTrap trap(display);
			XSetWindowAttributes attributes{};
			attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
			attributes.event_mask = StructureNotifyMask | ExposureMask | PropertyChangeMask;
			native = XCreateWindow(display, DefaultRootWindow(display), 0, 0, X11::InitialWidth, X11::InitialHeight, 0,
				CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
			X11::SetIdentity(display, native, i_class);
			X11::SetTitleProperties(display, native, i_title);
			X11::SetIcons(display, native, i_class);
			if (i_style == eWindowStyle::Main)
			{
				X11::SetMainStyleHints(display, native);
			}
			if ((trap.Finish() != Success) || (native == 0))
			{
				if (native != 0)
				{
					XDestroyWindow(display, native);
					XFlush(display);
				}
				SetLastError(ErrorCodes::XRequestFailed);
				return false;
			}
		}
		X11::KeepThreadDisplayOpen(display);
		o_native = X11::FromNative(display, native);
		return true;
	}

	void DestroyNativeWindow(const Front::sWindowRecord& i_window)
	{
		// Synchronous, so that the window is gone for every client when this returns
		auto* const display = static_cast<Display*>(i_window.native.connection);
		X11::cErrorTrap trap(display);
		XDestroyWindow(display, X11::ToNative(i_window));
		trap.Finish();
	}

	bool GetWindowRect(const Front::sWindowRecord& i_window, sRect& o_rect)
	{
		sRect rect;
		const bool gotRect = X11::RunRequests([&](Display* const i_display)
			{
				const ::Window native = X11::ToNative(i_window);
				::Window root = 0, child = 0;
				int x = 0, y = 0, rootX = 0, rootY = 0;
				unsigned int width = 0, height = 0, border = 0, depth = 0;
				const bool gotGeometry = XGetGeometry(i_display, native, &root, &x, &y, &width, &height, &border, &depth)
					&& XTranslateCoordinates(i_display, native, root, 0, 0, &rootX, &rootY, &child);
				const X11::sFrameExtents extents = X11::GetFrameExtents(i_display, native);
				rect.left = static_cast<std::int32_t>(rootX - extents.left);
				rect.top = static_cast<std::int32_t>(rootY - extents.top);
				rect.right = static_cast<std::int32_t>(rootX + static_cast<long>(width) + extents.right);
				rect.bottom = static_cast<std::int32_t>(rootY + static_cast<long>(height) + extents.bottom);
				return gotGeometry;
			});
		if (gotRect)
		{
			o_rect = rect;
		}
		return gotRect;
	}

	bool GetClientRect(const Front::sWindowRecord& i_window, sRect& o_rect)
	{
		unsigned int width = 0, height = 0;
		const bool gotSize = X11::RunRequests([&](Display* const i_display)
			{
				::Window root = 0;
				int x = 0, y = 0;
				unsigned int border = 0, depth = 0;
				return XGetGeometry(i_display, X11::ToNative(i_window), &root, &x, &y, &width, &height, &border, &depth) != 0;
			});
		if (gotSize)
		{
			o_rect = { 0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height) };
		}
		return gotSize;
	}

	bool MoveWindow(const Front::sWindowRecord& i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width,
		const std::int32_t i_height, const bool i_repaint)
	{
		const ::Window native = X11::ToNative(i_window);
		unsigned int width = 0, height = 0;
		Display* display = nullptr;
		const bool requested = X11::RunRequests([&](Display* const i_display)
			{
				display = i_display;
				// The outer size less the same frame extents that GetWindowRect added gives the client size
				const X11::sFrameExtents extents = X11::GetFrameExtents(i_display, native);
				const long clientWidth = std::max(1l, static_cast<long>(i_width) - extents.left - extents.right);
				const long clientHeight = std::max(1l, static_cast<long>(i_height) - extents.top - extents.bottom);
				width = static_cast<unsigned int>(std::min(clientWidth, 32767l));
				height = static_cast<unsigned int>(std::min(clientHeight, 32767l));
				// Sizing a window where it stands (the outer corner that GetWindowRect gave) asks for no
				// position: a window not shown yet is still the window manager's to place, wherever X
				// created it
				::Window child = 0;
				int rootX = 0, rootY = 0;
				const bool isMove = !XTranslateCoordinates(i_display, native, DefaultRootWindow(i_display), 0, 0, &rootX, &rootY, &child)
					|| (i_x != rootX - extents.left) || (i_y != rootY - extents.top);
				const std::optional<X11::sPosition> position = isMove ? std::optional<X11::sPosition>(X11::sPosition{ i_x, i_y }) : std::nullopt;
				// A fixed-size window first allows the new size, or a window manager would refuse it
				if (i_window.style == eWindowStyle::Main)
				{
					X11::SetFixedSizeHints(i_display, native, position, width, height);
				}
				if (isMove)
				{
					XMoveResizeWindow(i_display, native, i_x, i_y, width, height);
				}
				else
				{
					XResizeWindow(i_display, native, width, height);
				}
				if (i_repaint)
				{
					XClearArea(i_display, native, 0, 0, 0, 0, True);
				}
				return true;
			});
		if (!requested)
		{
			return false;
		}
		// A window manager applies the change in its own time; the caller reads the size next
		X11::WaitForSize(display, native, width, height);
		return true;
	}

	void ShowWindow(const Front::sWindowRecord& i_window, const std::int32_t i_showCommand)
	{
		X11::RunRequests([&](Display* const i_display)
			{
				const ::Window native = X11::ToNative(i_window);
				// 0 hides the window, every other command shows it
				if (i_showCommand == 0)
				{
					XUnmapWindow(i_display, native);
					XFlush(i_display);
					X11::WaitForMapState(i_display, native, IsUnmapped);
				}
				else
				{
					XMapRaised(i_display, native);
					XFlush(i_display);
					// Visible when this returns, so the first frames and screenshots land in a shown window
					X11::WaitForMapState(i_display, native, IsViewable);
				}
				return true;
			});
	}

	bool SetWindowText(const Front::sWindowRecord& i_window, const char* const i_text)
	{
		return X11::RunRequests([&](Display* const i_display)
			{
				X11::SetTitleProperties(i_display, X11::ToNative(i_window), i_text);
				return true;
			});
	}
}

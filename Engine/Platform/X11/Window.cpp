// Windows: X windows on the creating thread's connection, with a registry of live windows so that a
// stale or foreign handle fails cleanly instead of reaching freed memory.
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/X11/WindowRegistry.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace quellon::Platform::X11
{
	namespace
	{
		// The registry's entry for one handle. Callers get a copy of info through FindWindow;
		// classAtom and userData stay in here and are read or changed only under s_windowMutex.
		struct sWindowRecord
		{
			sWindowInfo info;
			tAtom classAtom = 0;
			void* userData = nullptr;
		};

		// Guards s_windows. It is not recursive, and a window procedure may call straight back
		// into functions that take it, so creation and destruction release it before they call a
		// procedure.
		std::mutex s_windowMutex;
		// Keyed by handle number. Numbers grow with each window made, so a walk over the map meets
		// a thread's older windows first.
		std::map<std::uintptr_t, sWindowRecord> s_windows;
		// Starts above 0, so no window gets the null handle. FindWindowByClass draws its handles
		// from the same counter, which keeps found windows and registered ones from sharing a
		// number.
		std::atomic<std::uintptr_t> s_nextHandleNumber{ 0x10010 };

		// The size a window starts with; the program sizes its windows right after creating them
		constexpr unsigned int InitialWidth = 640, InitialHeight = 480;
		// How long sizing and showing wait for the server (and a window manager) to follow
		constexpr auto SettleTimeOut = std::chrono::milliseconds(2000);

		// _MOTIF_WM_HINTS: the decorations and functions that window managers offer
		constexpr unsigned long MotifHintsFunctions = 1ul << 0, MotifHintsDecorations = 1ul << 1;
		// Resizing (bit 1) and maximizing (bit 4) are left out, to match the fixed size in the
		// size hints.
		constexpr unsigned long MotifFunctionMove = 1ul << 2, MotifFunctionMinimize = 1ul << 3, MotifFunctionClose = 1ul << 5;
		constexpr unsigned long MotifDecorBorder = 1ul << 1, MotifDecorTitle = 1ul << 3, MotifDecorMenu = 1ul << 4,
			MotifDecorMinimize = 1ul << 5;

		// The members stand in the order of the _NET_FRAME_EXTENTS values: left, right, top,
		// bottom. All zeros means no frame.
		struct sFrameExtents
		{
			long left = 0, right = 0, top = 0, bottom = 0;
		};

		struct sPosition
		{
			int x = 0, y = 0;
		};

		// What a window manager adds around the client area; nothing without one
		sFrameExtents GetFrameExtents(Display* const i_display, const ::Window i_window)
		{
			sFrameExtents extents;
			Atom type = None;
			int format = 0;
			unsigned long count = 0, remaining = 0;
			unsigned char* data = nullptr;
			// Success alone is not enough: for a property that doesn't exist Xlib also returns
			// Success, with type None and no items. The type, format and count checks keep the
			// extents at zero then.
			if ((XGetWindowProperty(i_display, i_window, GetAtom(i_display, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL,
					&type, &format, &count, &remaining, &data) == Success)
				&& data && (type == XA_CARDINAL) && (format == 32) && (count == 4))
			{
				// Xlib delivers format 32 data as an array of C long, even where long has 64 bits,
				// so the values must not be read as 32-bit integers.
				const auto* const values = reinterpret_cast<const long*>(data);
				extents = { values[0], values[1], values[2], values[3] };
			}
			// Outside the check above, so that a buffer with an unexpected type or count is
			// released too.
			if (data)
			{
				XFree(data);
			}
			return extents;
		}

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

		// _NET_WM_ICON: width, height and the pixels of every image of the class's icon groups
		void SetIcons(Display* const i_display, const ::Window i_window, const sClassRecord& i_class)
		{
			// One unsigned long per value, as Xlib wants for format 32. A 32 x 32 image adds 2 +
			// 1024 = 1026 elements, and the images simply follow one another.
			std::vector<unsigned long> data;
			// The identifier handled last. A class that names the same icon group as large and
			// small icon would otherwise put each image into the property twice.
			std::optional<std::uint16_t> done;
			for (const auto& identifier : { i_class.largeIcon, i_class.smallIcon })
			{
				if (!identifier || (done == identifier))
				{
					continue;
				}
				done = identifier;
				const sIconGroup* const group = FindIconResource(*identifier);
				if (!group)
				{
					continue;
				}
				for (std::size_t i = 0; i < group->imageCount; ++i)
				{
					const sIconImage& image = group->images[i];
					if (!image.argb || (image.width == 0) || (image.height == 0))
					{
						continue;
					}
					data.push_back(image.width);
					data.push_back(image.height);
					// Widened before the multiplication, so that the product is computed as
					// std::size_t.
					const std::size_t pixelCount = std::size_t{ image.width } * image.height;
					data.insert(data.end(), image.argb, image.argb + pixelCount);
				}
			}
			// Without icons of its own the window keeps the window manager's default application icon
			if (!data.empty())
			{
				XChangeProperty(i_display, i_window, GetAtom(i_display, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
					reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
			}
		}

		// Sets the properties by which other programs recognise and manage the window. They must
		// be in place before the window is first shown, since window managers read them then;
		// CreateWindow calls this while the window is still unmapped.
		void SetIdentity(Display* const i_display, const ::Window i_window, const sClassRecord& i_class)
		{
			// WM_CLASS carries the class name as both instance and class, so any client can find the window
			XClassHint classHint{};
			// XClassHint has non-const members, but XSetClassHint only reads the strings. The
			// search in WindowSearch.cpp compares res_class with case, so the name goes in exactly
			// as it was registered.
			classHint.res_name = const_cast<char*>(i_class.name.c_str());
			classHint.res_class = const_cast<char*>(i_class.name.c_str());
			XSetClassHint(i_display, i_window, &classHint);

			// With this protocol a window manager sends a message when the user closes the window,
			// instead of cutting the client's connection.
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

			// A long, not a pid_t, because Xlib reads a whole long for each format 32 element.
			const long processId = static_cast<long>(getpid());
			XChangeProperty(i_display, i_window, GetAtom(i_display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
				reinterpret_cast<const unsigned char*>(&processId), 1);
		}

		// Waits until the server reports the window's size, or the time-out passed
		bool WaitForSize(Display* const i_display, const ::Window i_window, const unsigned int i_width, const unsigned int i_height)
		{
			// A steady clock, so that a change of the system time can neither stretch nor cut the
			// wait.
			const auto deadline = std::chrono::steady_clock::now() + SettleTimeOut;
			while (true)
			{
				::Window root = 0;
				int x = 0, y = 0;
				unsigned int width = 0, height = 0, border = 0, depth = 0;
				// A round trip to the server each time. It fails when the window is gone, which
				// ends the wait early. The caller must hold a cErrorTrap, because Xlib's default
				// handler ends the process on such an error.
				if (!XGetGeometry(i_display, i_window, &root, &x, &y, &width, &height, &border, &depth))
				{
					return false;
				}
				// Tested before the deadline, so a size that arrived during the last sleep still
				// counts.
				if ((width == i_width) && (height == i_height))
				{
					return true;
				}
				if (std::chrono::steady_clock::now() >= deadline)
				{
					return false;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}

		// Polls like WaitForSize, and needs the caller's error trap for the same reason.
		// IsViewable also requires every ancestor to be mapped, so under a reparenting window
		// manager the wait covers the frame as well.
		bool WaitForMapState(Display* const i_display, const ::Window i_window, const int i_mapState)
		{
			const auto deadline = std::chrono::steady_clock::now() + SettleTimeOut;
			while (true)
			{
				XWindowAttributes attributes{};
				if (!XGetWindowAttributes(i_display, i_window, &attributes))
				{
					return false;
				}
				if (attributes.map_state == i_mapState)
				{
					return true;
				}
				if (std::chrono::steady_clock::now() >= deadline)
				{
					return false;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}

		// From here on the handle is unknown to every lookup. The object behind userData is not
		// freed; it remains the program's. Erasing an absent handle does nothing.
		void RemoveRecord(const tWindow i_window)
		{
			std::lock_guard lock(s_windowMutex);
			s_windows.erase(NumberFromHandle(i_window));
		}
	}

	// Gives 0x10010, then 0x10020 and so on. Relaxed order is enough because only the uniqueness
	// of the number matters; the record itself is published under s_windowMutex.
	std::uintptr_t NewHandleNumber()
	{
		return s_nextHandleNumber.fetch_add(0x10, std::memory_order_relaxed);
	}

	// Fills a snapshot: once the lock is released, the owning thread may destroy the window while
	// the caller still holds the copy. A window under destruction is still found, so its procedure
	// can use the handle during Destroy and NcDestroy.
	bool FindWindow(const tWindow i_window, sWindowInfo& o_info)
	{
		std::lock_guard lock(s_windowMutex);
		const auto found = s_windows.find(NumberFromHandle(i_window));
		if (!i_window || (found == s_windows.end()))
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return false;
		}
		o_info = found->second.info;
		return true;
	}

	// Compares the connection as well as the X window, since the same window may be seen over
	// several connections. A miss sets no last error, unlike in FindWindow.
	tWindow FindWindowByNative(Display* const i_display, const ::Window i_native)
	{
		std::lock_guard lock(s_windowMutex);
		for (const auto& [number, record] : s_windows)
		{
			if ((record.info.native == i_native) && (record.info.display == i_display))
			{
				return HandleFromNumber(number);
			}
		}
		return nullptr;
	}

	// With several main windows the one created first wins. Windows under destruction are passed
	// over, so a handle that is about to die is not given out.
	tWindow FindMainWindowOfThread(const tThreadId i_thread)
	{
		std::lock_guard lock(s_windowMutex);
		for (const auto& [number, record] : s_windows)
		{
			if ((record.info.thread == i_thread) && (record.info.style == eWindowStyle::Main) && !record.info.isDestroying)
			{
				return HandleFromNumber(number);
			}
		}
		return nullptr;
	}

	// A window counts until its record is removed, which happens after NcDestroy. A procedure
	// therefore can't unregister its own class while it handles that message.
	std::size_t CountWindowsOfClass(const tAtom i_class)
	{
		std::lock_guard lock(s_windowMutex);
		return static_cast<std::size_t>(std::count_if(s_windows.begin(), s_windows.end(),
			[i_class](const auto& i_entry) { return i_entry.second.classAtom == i_class; }));
	}

	::Window GetNativeWindow(const tWindow i_window)
	{
		// 0 for an unknown handle, with the last error that FindWindow set.
		sWindowInfo info;
		return FindWindow(i_window, info) ? info.native : 0;
	}
}

namespace quellon::Platform
{
	// Works in three steps: make the X window and its properties, enter it in the registry, then
	// ask the class's procedure with NcCreate. A failure at any step undoes the earlier ones. The
	// window stays unmapped until ShowWindow.
	tWindow CreateWindow(const tAtom i_class, const char* const i_title, const eWindowStyle i_style, const tInstance i_instance,
		void* const i_creationParameter)
	{
		QUELLON_INJECT_FAULT("CreateWindow", ErrorCodes::XRequestFailed, nullptr);
		X11::sClassRecord windowClass;
		if (!X11::FindClass(i_class, i_instance, windowClass))
		{
			return nullptr;
		}
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return nullptr;
		}

		::Window native = 0;
		{
			// X requests are only queued and their errors arrive later, so one trap spans the
			// whole group and Finish gives the verdict on all of it.
			X11::cErrorTrap trap(display);
			XSetWindowAttributes attributes{};
			attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
			attributes.event_mask = StructureNotifyMask | ExposureMask | PropertyChangeMask;
			native = XCreateWindow(display, DefaultRootWindow(display), 0, 0, X11::InitialWidth, X11::InitialHeight, 0,
				CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
			X11::SetIdentity(display, native, windowClass);
			X11::SetTitleProperties(display, native, i_title);
			X11::SetIcons(display, native, windowClass);
			if (i_style == eWindowStyle::Main)
			{
				X11::SetMainStyleHints(display, native);
			}
			// A non-zero identifier proves nothing by itself: Xlib picks it on the client side
			// before the server has seen the request.
			if ((trap.Finish() != Success) || (native == 0))
			{
				if (native != 0)
				{
					XDestroyWindow(display, native);
					XFlush(display);
				}
				SetLastError(ErrorCodes::XRequestFailed);
				return nullptr;
			}
		}
		// The registry keeps the display pointer for the window's lifetime, so the connection has
		// to outlive this call. Failed attempts return earlier and don't pin it.
		X11::KeepThreadDisplayOpen(display);

		const tWindow window = X11::HandleFromNumber(X11::NewHandleNumber());
		{
			X11::sWindowRecord record;
			record.info.native = native;
			record.info.display = display;
			// Makes the calling thread the owner, the only one that DestroyWindow accepts.
			record.info.thread = GetCurrentThreadId();
			record.info.procedure = windowClass.procedure;
			record.info.style = i_style;
			record.classAtom = i_class;
			// Held to the end of this block only. The record must be in the map before NcCreate,
			// because the procedure may already look up its handle or store user data there.
			std::lock_guard lock(X11::s_windowMutex);
			X11::s_windows.emplace(X11::NumberFromHandle(window), record);
		}

		// An earlier failure must not pass for the reason why the procedure refused the window
		SetLastError(0);
		// Lives in this stack frame, so the procedure must not keep the pointer beyond NcCreate;
		// the creation parameter itself may be kept.
		sCreateStruct createStruct;
		createStruct.creationParameter = i_creationParameter;
		if (windowClass.procedure(window, Messages::NcCreate, 0, reinterpret_cast<std::intptr_t>(&createStruct)) == 0)
		{
			// Saved before the clean-up, whose calls may overwrite the last error, and restored at
			// the end. A procedure that returns 0 without setting an error yields ECANCELED.
			const std::uint32_t error = (GetLastError() != 0) ? GetLastError() : static_cast<std::uint32_t>(ECANCELED);
			// As with any destroyed window, the procedure sees NcDestroy last
			windowClass.procedure(window, Messages::NcDestroy, 0, 0);
			// After NcDestroy, so that the procedure can still fetch its user data through the
			// handle and release it.
			X11::RemoveRecord(window);
			XDestroyWindow(display, native);
			// Waits until the server has handled the destruction; False keeps the events already
			// queued.
			XSync(display, False);
			SetLastError(error);
			return nullptr;
		}
		return window;
	}

	// Marks the window under the lock, then works from a copy without it, because the procedure
	// may call back into the registry. The order is Destroy, NcDestroy, removal of the record and
	// finally the X window.
	bool DestroyWindow(const tWindow i_window)
	{
		X11::sWindowInfo info;
		{
			std::lock_guard lock(X11::s_windowMutex);
			const auto found = X11::s_windows.find(X11::NumberFromHandle(i_window));
			if (!i_window || (found == X11::s_windows.end()))
			{
				SetLastError(ErrorCodes::InvalidWindowHandle);
				return false;
			}
			// Only the window's own thread may destroy it
			if (found->second.info.thread != GetCurrentThreadId())
			{
				SetLastError(EACCES);
				return false;
			}
			// A destruction already under way (the procedure destroying its window again) finishes it
			if (found->second.info.isDestroying)
			{
				return true;
			}
			// Set before the first message, so that a nested call from the procedure returns at
			// once instead of sending Destroy again without end.
			found->second.info.isDestroying = true;
			info = found->second.info;
		}
		info.procedure(i_window, Messages::Destroy, 0, 0);
		info.procedure(i_window, Messages::NcDestroy, 0, 0);
		// Before the X window goes, so that events still arriving for it no longer lead to a
		// handle.
		X11::RemoveRecord(i_window);
		{
			// Synchronous, so that the window is gone for every client when this returns
			X11::cErrorTrap trap(info.display);
			XDestroyWindow(info.display, info.native);
			// The result is dropped on purpose of the contract: the handle is already gone, so the
			// call reports success even if the X window had vanished before.
			trap.Finish();
		}
		return true;
	}

	// The fallback for messages that a window's own procedure doesn't handle.
	std::intptr_t DefaultWindowProcedure(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t, const std::intptr_t i_lParam)
	{
		switch (i_message)
		{
		// Creation goes on unless a procedure refuses it
		case Messages::NcCreate:
			return 1;
		case Messages::Close:
			// Comes back into the window's own procedure with Destroy and NcDestroy before it
			// returns.
			DestroyWindow(i_window);
			return 0;
		case Messages::SetText:
		{
			X11::sWindowInfo info;
			// The calling thread's connection, not the one in the record. X window identifiers are
			// valid across the whole server, so the title can be set over either.
			Display* const display = X11::GetThreadDisplay();
			if (!display || !X11::FindWindow(i_window, info))
			{
				return 0;
			}
			X11::cErrorTrap trap(display);
			// For SetText, i_lParam carries the address of the UTF-8 title.
			X11::SetTitleProperties(display, info.native, reinterpret_cast<const char*>(i_lParam));
			if (trap.Finish() != Success)
			{
				SetLastError(ErrorCodes::XRequestFailed);
				return 0;
			}
			return 1;
		}
		default:
			return 0;
		}
	}

	void* SetWindowUserData(const tWindow i_window, void* const i_userData)
	{
		std::lock_guard lock(X11::s_windowMutex);
		const auto found = X11::s_windows.find(X11::NumberFromHandle(i_window));
		if (!i_window || (found == X11::s_windows.end()))
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		// Success leaves the last error alone: 0 with no error means that the previous value was 0
		void* const previous = found->second.userData;
		found->second.userData = i_userData;
		return previous;
	}

	// Null can mean an unknown handle or a value never set. Only the former sets the last error,
	// so a caller that must tell them apart clears it first.
	void* GetWindowUserData(const tWindow i_window)
	{
		std::lock_guard lock(X11::s_windowMutex);
		const auto found = X11::s_windows.find(X11::NumberFromHandle(i_window));
		if (!i_window || (found == X11::s_windows.end()))
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		return found->second.userData;
	}

	// The outer rectangle in root coordinates, frame included. A 640 x 480 client area at (104,
	// 130) with extents left 4, right 4, top 30, bottom 4 gives left 100, top 100, right 748,
	// bottom 614.
	bool GetWindowRect(const tWindow i_window, sRect& o_rect)
	{
		QUELLON_INJECT_FAULT("GetWindowRect", ErrorCodes::XRequestFailed, false);
		X11::sWindowInfo info;
		if (!X11::FindWindow(i_window, info))
		{
			return false;
		}
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return false;
		}
		X11::cErrorTrap trap(display);
		::Window root = 0, child = 0;
		int x = 0, y = 0, rootX = 0, rootY = 0;
		unsigned int width = 0, height = 0, border = 0, depth = 0;
		// XGetGeometry reports x and y relative to the parent, which may be a window manager's
		// frame, so the client's origin is translated to the root. The && matters: root is known
		// only after the first call succeeded.
		const bool gotGeometry = XGetGeometry(display, info.native, &root, &x, &y, &width, &height, &border, &depth)
			&& XTranslateCoordinates(display, info.native, root, 0, 0, &rootX, &rootY, &child);
		const X11::sFrameExtents extents = X11::GetFrameExtents(display, info.native);
		if ((trap.Finish() != Success) || !gotGeometry)
		{
			SetLastError(ErrorCodes::XRequestFailed);
			return false;
		}
		o_rect.left = static_cast<std::int32_t>(rootX - extents.left);
		o_rect.top = static_cast<std::int32_t>(rootY - extents.top);
		o_rect.right = static_cast<std::int32_t>(rootX + static_cast<long>(width) + extents.right);
		o_rect.bottom = static_cast<std::int32_t>(rootY + static_cast<long>(height) + extents.bottom);
		return true;
	}

	bool GetClientRect(const tWindow i_window, sRect& o_rect)
	{
		QUELLON_INJECT_FAULT("GetClientRect", ErrorCodes::XRequestFailed, false);
		X11::sWindowInfo info;
		if (!X11::FindWindow(i_window, info))
		{
			return false;
		}
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return false;
		}
		X11::cErrorTrap trap(display);
		::Window root = 0;
		int x = 0, y = 0;
		unsigned int width = 0, height = 0, border = 0, depth = 0;
		const bool gotGeometry = XGetGeometry(display, info.native, &root, &x, &y, &width, &height, &border, &depth);
		if ((trap.Finish() != Success) || !gotGeometry)
		{
			SetLastError(ErrorCodes::XRequestFailed);
			return false;
		}
		// The client area in its own coordinates: the corner is always (0, 0), so right and bottom
		// equal the width and height.
		o_rect = { 0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height) };
		return true;
	}

	// Takes the outer rectangle, as GetWindowRect gives it, and blocks until the new size shows or
	// SettleTimeOut has passed.
	bool MoveWindow(const tWindow i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width,
		const std::int32_t i_height, const bool i_repaint)
	{
		QUELLON_INJECT_FAULT("MoveWindow", ErrorCodes::XRequestFailed, false);
		X11::sWindowInfo info;
		if (!X11::FindWindow(i_window, info))
		{
			return false;
		}
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return false;
		}
		X11::cErrorTrap trap(display);
		// The outer size less the same frame extents that GetWindowRect added gives the client size
		const X11::sFrameExtents extents = X11::GetFrameExtents(display, info.native);
		// An outer width of 648 with extents 4 and 4 gives 640. At least 1, because X rejects a
		// size of 0 and a negative value would turn huge in the unsigned cast below.
		const long clientWidth = std::max(1l, static_cast<long>(i_width) - extents.left - extents.right);
		const long clientHeight = std::max(1l, static_cast<long>(i_height) - extents.top - extents.bottom);
		const auto width = static_cast<unsigned int>(std::min(clientWidth, 32767l));
		const auto height = static_cast<unsigned int>(std::min(clientHeight, 32767l));
		// Sizing a window where it stands (the outer corner that GetWindowRect gave) asks for no
		// position: a window not shown yet is still the window manager's to place, wherever X
		// created it
		::Window child = 0;
		int rootX = 0, rootY = 0;
		// With the client at (104, 130) and extents left 4 and top 30, a request for (100, 100) is
		// no move. If the present position can't be read, the request counts as a move.
		const bool isMove = !XTranslateCoordinates(display, info.native, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child)
			|| (i_x != rootX - extents.left) || (i_y != rootY - extents.top);
		const std::optional<X11::sPosition> position = isMove ? std::optional<X11::sPosition>(X11::sPosition{ i_x, i_y }) : std::nullopt;
		// A fixed-size window first allows the new size, or a window manager would refuse it
		if (info.style == eWindowStyle::Main)
		{
			X11::SetFixedSizeHints(display, info.native, position, width, height);
		}
		if (isMove)
		{
			XMoveResizeWindow(display, info.native, i_x, i_y, width, height);
		}
		else
		{
			XResizeWindow(display, info.native, width, height);
		}
		if (i_repaint)
		{
			// Zero width and height reach to the window's edges, and True makes the server send
			// Expose events, which bring about the repainting.
			XClearArea(display, info.native, 0, 0, 0, 0, True);
		}
		if (trap.Finish() != Success)
		{
			SetLastError(ErrorCodes::XRequestFailed);
			return false;
		}
		// A window manager applies the change in its own time; the caller reads the size next
		X11::WaitForSize(display, info.native, width, height);
		// Also true when the wait ran out: the server accepted the request, but a window manager
		// may have settled on another size, so the caller should read the size back.
		return true;
	}

	void ShowWindow(const tWindow i_window, const std::int32_t i_showCommand)
	{
		X11::sWindowInfo info;
		// An unknown handle leaves a last error, while a Hidden window is passed over silently and
		// is never mapped.
		if (!X11::FindWindow(i_window, info) || (info.style == eWindowStyle::Hidden))
		{
			return;
		}
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return;
		}
		X11::cErrorTrap trap(display);
		// 0 hides the window, every other command shows it
		if (i_showCommand == 0)
		{
			XUnmapWindow(display, info.native);
			XFlush(display);
			X11::WaitForMapState(display, info.native, IsUnmapped);
		}
		else
		{
			// Also raises a window that is already mapped to the top of the stacking order.
			XMapRaised(display, info.native);
			XFlush(display);
			// Visible when this returns, so the first frames and screenshots land in a shown window
			X11::WaitForMapState(display, info.native, IsViewable);
		}
		if (trap.Finish() != Success)
		{
			// With no return value, the last error is the only sign of a failed request; a mere
			// time-out of the wait leaves none.
			SetLastError(ErrorCodes::XRequestFailed);
		}
	}

	tInstance GetProgramInstance()
	{
		// Only the address matters: it is non-null and the same on every call, so it can serve as
		// the instance that FindClass compares. The value is never read.
		static char s_programInstance = 0;
		return &s_programInstance;
	}
}

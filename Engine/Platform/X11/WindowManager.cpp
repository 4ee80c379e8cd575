// What a window manager does to a window: the frame it puts around it, and the time it takes to
// follow a change of size or of map state
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>

#include <chrono>
#include <thread>

namespace quellon::Platform::X11
{
	namespace
	{
		// How long sizing and showing wait for the server (and a window manager) to follow
		constexpr auto SettleTimeOut = std::chrono::milliseconds(2000);

		// Polls until i_isSettled(display, window) says yes (true), its request fails or the time-out passed (false)
		template <typename tCheck>
		bool WaitUntil(Display* const i_display, const ::Window i_window, tCheck&& i_check)
		{
			const auto deadline = std::chrono::steady_clock::now() + SettleTimeOut;
			while (true)
			{
				bool isSettled = false;
				if (!i_check(i_display, i_window, isSettled))
				{
					return false;
				}
				if (isSettled)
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
	}

	sFrameExtents GetFrameExtents(Display* const i_display, const ::Window i_window)
	{
		sFrameExtents extents;
		Atom type = None;
		int format = 0;
		unsigned long count = 0, remaining = 0;
		unsigned char* data = nullptr;
		if ((XGetWindowProperty(i_display, i_window, GetAtom(i_display, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL,
				&type, &format, &count, &remaining, &data) == Success)
			&& data && (type == XA_CARDINAL) && (format == 32) && (count == 4))
		{
			const auto* const values = reinterpret_cast<const long*>(data);
			extents = { values[0], values[1], values[2], values[3] };
		}
		if (data)
		{
			XFree(data);
		}
		return extents;
	}

	bool WaitForSize(Display* const i_display, const ::Window i_window, const unsigned int i_width, const unsigned int i_height)
	{
		return WaitUntil(i_display, i_window, [i_width, i_height](Display* const i_server, const ::Window i_native, bool& o_isSettled)
			{
				::Window root = 0;
				int x = 0, y = 0;
				unsigned int width = 0, height = 0, border = 0, depth = 0;
				if (!XGetGeometry(i_server, i_native, &root, &x, &y, &width, &height, &border, &depth))
				{
					return false;
				}
				o_isSettled = (width == i_width) && (height == i_height);
				return true;
			});
	}

	bool WaitForMapState(Display* const i_display, const ::Window i_window, const int i_mapState)
	{
		return WaitUntil(i_display, i_window, [i_mapState](Display* const i_server, const ::Window i_native, bool& o_isSettled)
			{
				XWindowAttributes attributes{};
				if (!XGetWindowAttributes(i_server, i_native, &attributes))
				{
					return false;
				}
				o_isSettled = (attributes.map_state == i_mapState);
				return true;
			});
	}
}

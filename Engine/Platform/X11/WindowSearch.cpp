// The X11 hooks of finding a window by class and setting its title from any thread, on that
// thread's own connection. The title goes straight to the X server, so a busy window thread never
// delays it; the time-out only bounds the wait for the server's confirmation.
#include "Engine/Platform/Hooks.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>
#include <poll.h>

namespace quellon::Platform::X11
{
	namespace
	{
		struct sFoundWindow
		{
			::Window native = 0;
			bool isWatched = false;    // PropertyChangeMask selected on this thread's connection
		};
		// Handles that FindWindowByClass gave this thread, for the connection they were found on. A
		// caller finds and forgets a window each time it sets a title, so the few live handles sit in
		// storage reserved once rather than a node allocated per search.
		constexpr std::size_t FoundWindowsReserved = 8;
		struct sFoundWindows
		{
			Display* display = nullptr;
			std::vector<std::pair<tWindow, sFoundWindow>> windows;

			sFoundWindow* Find(const tWindow i_handle)
			{
				for (auto& [handle, window] : windows)
				{
					if (handle == i_handle)
					{
						return &window;
					}
				}
				return nullptr;
			}
		};
		thread_local sFoundWindows t_found;

		sFoundWindows& GetFoundWindows(Display* const i_display)
		{
			if (t_found.display != i_display)
			{
				t_found.display = i_display;
				t_found.windows.clear();
				t_found.windows.reserve(FoundWindowsReserved);
			}
			return t_found;
		}

		bool HasClass(Display* const i_display, const ::Window i_window, const char* const i_className)
		{
			XClassHint hint{};
			if (!XGetClassHint(i_display, i_window, &hint))
			{
				return false;
			}
			const bool matches = hint.res_class && (std::strcmp(hint.res_class, i_className) == 0);
			if (hint.res_name)
			{
				XFree(hint.res_name);
			}
			if (hint.res_class)
			{
				XFree(hint.res_class);
			}
			return matches;
		}

		// Top-level windows from the top of the stacking order down; under a reparenting window
		// manager the program's window is a child of a frame, so the frames' children count too
		::Window SearchTopLevel(Display* const i_display, const char* const i_className)
		{
			::Window root = 0, parent = 0;
			::Window* children = nullptr;
			unsigned int childCount = 0;
			if (!XQueryTree(i_display, DefaultRootWindow(i_display), &root, &parent, &children, &childCount))
			{
				return 0;
			}
			::Window found = 0;
			for (unsigned int i = childCount; (i > 0) && (found == 0); --i)
			{
				const ::Window topLevel = children[i - 1];
				if (HasClass(i_display, topLevel, i_className))
				{
					found = topLevel;
					break;
				}
				::Window* grandChildren = nullptr;
				unsigned int grandChildCount = 0;
				if (XQueryTree(i_display, topLevel, &root, &parent, &grandChildren, &grandChildCount))
				{
					for (unsigned int j = grandChildCount; j > 0; --j)
					{
						if (HasClass(i_display, grandChildren[j - 1], i_className))
						{
							found = grandChildren[j - 1];
							break;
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

		// Reads what has arrived on the connection without waiting; true once the server has
		// reported the change of WM_NAME (the last property set) on the window
		bool ReadTitleConfirmation(Display* const i_display, const ::Window i_window)
		{
			bool confirmed = false;
			while (XPending(i_display) > 0)
			{
				XEvent event{};
				XNextEvent(i_display, &event);
				if ((event.type == PropertyNotify) && (event.xproperty.window == i_window)
					&& (event.xproperty.atom == XA_WM_NAME) && (event.xproperty.state == PropertyNewValue))
				{
					confirmed = true;
				}
			}
			return confirmed;
		}
	}
}

namespace quellon::Platform::Hooks
{
	tWindow FindWindowByClass(const char* const i_className)
	{
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return nullptr;
		}
		::Window native = 0;
		{
			// Windows may vanish while they are looked at; their errors only mean "not this one"
			X11::cErrorTrap trap(display);
			native = X11::SearchTopLevel(display, i_className);
			trap.Finish();
		}
		if (native == 0)
		{
			SetLastError(ENOENT);
			return nullptr;
		}
		// One handle per window and thread, so that repeated searches don't pile up handles
		X11::sFoundWindows& found = X11::GetFoundWindows(display);
		for (const auto& [handle, window] : found.windows)
		{
			if (window.native == native)
			{
				return handle;
			}
		}
		const tWindow handle = Front::NewHandle();
		found.windows.emplace_back(handle, X11::sFoundWindow{ native, false });
		return handle;
	}

	void ForgetFoundWindow(const tWindow i_window)
	{
		Display* const display = X11::GetThreadDisplayIfOpen();
		if (!display)
		{
			return;
		}
		X11::sFoundWindows& found = X11::GetFoundWindows(display);
		const auto entry = std::find_if(found.windows.begin(), found.windows.end(), [i_window](const auto& i_entry) { return i_entry.first == i_window; });
		if (entry == found.windows.end())
		{
			return;
		}
		if (entry->second.isWatched)
		{
			X11::cErrorTrap trap(display, false);
			XSelectInput(display, entry->second.native, NoEventMask);
			XFlush(display);
		}
		*entry = found.windows.back();
		found.windows.pop_back();
	}

	bool SetWindowTextWithTimeout(const tWindow i_window, const char* const i_text, const std::uint32_t i_timeoutMilliseconds)
	{
		Display* const display = X11::GetThreadDisplay();
		if (!display)
		{
			return false;
		}
		X11::sFoundWindows& found = X11::GetFoundWindows(display);
		X11::sFoundWindow* target = nullptr;
		::Window native = 0;
		if (X11::sFoundWindow* const entry = found.Find(i_window))
		{
			target = entry;
			native = entry->native;
		}
		else
		{
			Front::sWindowRecord record;
			if (!Front::FindWindow(i_window, record))
			{
				return false;
			}
			native = X11::ToNative(record);
		}

		// On a connection whose events belong to windows, a plain round trip confirms the change
		if (!target || X11::ThreadDisplayHasWindows())
		{
			return X11::RunRequests([&](Display* const i_display)
				{
					X11::SetTitleProperties(i_display, native, i_text);
					return true;
				});
		}

		// Elsewhere the server's PropertyNotify confirms it, and the wait for it has a time-out
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(i_timeoutMilliseconds);
		X11::cErrorTrap trap(display, false);
		X11::ReadTitleConfirmation(display, native);    // earlier confirmations that came late
		if (!target->isWatched)
		{
			XSelectInput(display, native, PropertyChangeMask);
			target->isWatched = true;
		}
		X11::SetTitleProperties(display, native, i_text);
		XFlush(display);
		while (true)
		{
			const bool confirmed = X11::ReadTitleConfirmation(display, native);
			if (trap.Peek() != Success)
			{
				SetLastError(ErrorCodes::XRequestFailed);
				return false;
			}
			if (confirmed)
			{
				return true;
			}
			const auto now = std::chrono::steady_clock::now();
			if ((i_timeoutMilliseconds != Infinite) && (now >= deadline))
			{
				SetLastError(ETIMEDOUT);
				return false;
			}
			const int wait = (i_timeoutMilliseconds == Infinite) ? -1
				: static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
			pollfd connection{ ConnectionNumber(display), POLLIN, 0 };
			poll(&connection, 1, wait);
		}
	}
}

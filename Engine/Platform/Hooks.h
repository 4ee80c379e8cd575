#pragma once

// What a windowing backend provides to the front (Engine/Platform/Window.cpp, Messages.cpp). The
// front checks the arguments, turns a null, made-up or stale handle into InvalidWindowHandle, keeps
// the classes and the windows' records (Engine/Platform/WindowRecords.h) and calls the procedure;
// a window's hook gets the live window's record and does what only its system can. Each hook
// runs on the thread that called the interface, never with the front's lock held, and on failure
// returns its failed value with the last error set. Engine/Platform/Template/ is a backend to copy.
#include "Engine/Platform/FailableCalls.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/WindowRecords.h"

#include <cstddef>
#include <cstdint>

namespace quellon::Platform::Hooks
{
	// The calls that tests can make fail on demand, before the front looks at their arguments
	enum class eFailableCall : std::uint8_t
	{
#define QUELLON_FAILABLE_CALL_ENUMERATOR(i_call) i_call,
		QUELLON_FAILABLE_CALLS(QUELLON_FAILABLE_CALL_ENUMERATOR)
#undef QUELLON_FAILABLE_CALL_ENUMERATOR
		Count,
	};
	inline constexpr std::size_t FailableCallCount = static_cast<std::size_t>(eFailableCall::Count);
	// True, with the last error set, when a test armed this call to fail; false in the product
	bool FailOnDemand(eFailableCall i_call);

	// Windows
	//========

	// Makes the system's window of the class, not shown, with the title (UTF-8, null for none) and
	// the style's decorations; from then on the calling thread's events include the window's
	bool CreateNativeWindow(const Front::sClassRecord& i_class, const char* i_title, eWindowStyle i_style, Front::sNativeWindow& o_native);
	// Removes the system's window, synchronously: it is gone for everyone when this returns. Called
	// once per window, after its procedure saw NcDestroy and its record was removed.
	void DestroyNativeWindow(const Front::sWindowRecord& i_window);
	// The outer rectangle, frame included where there is one
	bool GetWindowRect(const Front::sWindowRecord& i_window, sRect& o_rect);
	// The client size as right and bottom; left and top 0
	bool GetClientRect(const Front::sWindowRecord& i_window, sRect& o_rect);
	// The outer rectangle asked for; done (as far as the system follows) when this returns
	bool MoveWindow(const Front::sWindowRecord& i_window, std::int32_t i_x, std::int32_t i_y, std::int32_t i_width, std::int32_t i_height, bool i_repaint);
	// A main-style window only; 0 hides it, anything else shows it, visible when this returns
	void ShowWindow(const Front::sWindowRecord& i_window, std::int32_t i_showCommand);
	// SetText's default handling: the title the system shows (false, with or without a last error,
	// where the system has no title to set)
	bool SetWindowText(const Front::sWindowRecord& i_window, const char* i_text);

	// Messages
	//=========

	// The next message of the calling thread's own queue and its windows' events, after the front
	// ran the messages sent from other threads; false when none waits. Never blocks.
	bool PeekMessage(sMessage& o_message);
	void PostQuitMessage(std::int32_t i_exitCode);
	bool IsQuitPending();
	// A non-null name; null, with the last error set or not, when there is no such window
	tWindow FindWindowByClass(const char* i_className);
	// Any handle: the thread's own windows (Front::FindWindow) and what FindWindowByClass gave
	bool SetWindowTextWithTimeout(tWindow i_window, const char* i_text, std::uint32_t i_timeoutMilliseconds);
	void ForgetFoundWindow(tWindow i_window);
}

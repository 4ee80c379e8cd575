#pragma once

#include "Engine/Platform/Types.h"

// The calling thread's message loop. It never blocks.
namespace quellon::Platform
{
	struct sMessage
	{
		tWindow window = nullptr;
		std::uint32_t message = 0;
		std::uintptr_t wParam = 0;
		std::intptr_t lParam = 0;
	};

	// Takes the next message of this thread (window events and posted messages) if there is one;
	// runs messages sent from other threads on the way
	bool PeekMessage(sMessage& o_message);
	void TranslateMessage(const sMessage& i_message);
	std::intptr_t DispatchMessage(const sMessage& i_message);
	// Queues Quit with the exit code as wParam for the calling thread
	void PostQuitMessage(std::int32_t i_exitCode);
	// Whether a Quit waits in this thread's queue
	bool IsQuitPending();

	// Synchronous: from the window's own thread the procedure runs at once; from another thread
	// the call returns once the window's thread has handled the message. Fails (returns 0) when the
	// window no longer exists.
	std::intptr_t SendMessage(tWindow i_window, std::uint32_t i_message, std::uintptr_t i_wParam, std::intptr_t i_lParam);

	// From any thread, on that thread's own display connection: the first top-level window whose
	// class (WM_CLASS) is the given name; null when there is none
	tWindow FindWindowByClass(const char* i_className);
	// Sets a window's title text (UTF-8) within the time-out; false when it failed or timed out
	bool SetWindowTextWithTimeout(tWindow i_window, const char* i_text, std::uint32_t i_timeoutMilliseconds);
	// Releases what FindWindowByClass handed out on this thread
	void ForgetFoundWindow(tWindow i_window);
}

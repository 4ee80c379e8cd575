// The keys of the page's canvas, from the browser's key events (html5.h): each key going down or
// up is a transition in the queue of InputTransitions.h as the event arrives, so a tap between two
// frames counts. The events' keyCode is the Windows virtual-key code for every key the program
// reads. Keys count while the canvas has the focus; leaving it lets go of every key held.
#include "Engine/Platform/KeyStates.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Web/WebPage.h"
#include "Engine/Platform/WindowRecords.h"

// The page's JavaScript in EM_ASM names the call's arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <atomic>
#include <mutex>

namespace
{
	using namespace quellon::Platform;

	std::atomic<bool> s_hasFocus{ false };
	std::once_flag s_started;
	bool s_didStart = false;

	EM_BOOL OnKey(const int i_eventType, const EmscriptenKeyboardEvent* const i_event, void*)
	{
		// A key held repeats its key-down, which changes nothing
		KeyStates::Set(static_cast<std::int32_t>(i_event->keyCode), i_eventType == EMSCRIPTEN_EVENT_KEYDOWN);
		// The page does nothing of its own with the canvas's keys (F5 reloads the table, not the page)
		return EM_TRUE;
	}

	EM_BOOL OnFocus(const int i_eventType, const EmscriptenFocusEvent*, void*)
	{
		const bool hasFocus = (i_eventType == EMSCRIPTEN_EVENT_FOCUS);
		s_hasFocus.store(hasFocus);
		if (!hasFocus)
		{
			// Its key-ups go elsewhere now
			KeyStates::ReleaseAll();
		}
		return EM_FALSE;
	}

	void Start()
	{
		std::call_once(s_started, [] {
			// The callbacks run on the browser's main thread, whichever thread registers them
			const char* const target = Web::CanvasSelector;
			const auto thread = EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD;
			s_didStart = (emscripten_set_keydown_callback_on_thread(target, nullptr, EM_TRUE, &OnKey, thread) == EMSCRIPTEN_RESULT_SUCCESS)
				&& (emscripten_set_keyup_callback_on_thread(target, nullptr, EM_TRUE, &OnKey, thread) == EMSCRIPTEN_RESULT_SUCCESS)
				&& (emscripten_set_focus_callback_on_thread(target, nullptr, EM_TRUE, &OnFocus, thread) == EMSCRIPTEN_RESULT_SUCCESS)
				&& (emscripten_set_blur_callback_on_thread(target, nullptr, EM_TRUE, &OnFocus, thread) == EMSCRIPTEN_RESULT_SUCCESS);
			const int focused = MAIN_THREAD_EM_ASM_INT({ return document.activeElement === document.querySelector('#canvas') ? 1 : 0; });
			s_hasFocus.store(focused != 0);
		});
	}
}

bool quellon::Platform::StartKeyTransitions(const char** const o_why)
{
	Start();
	if (o_why)
	{
		*o_why = s_didStart ? "" : "the page has no canvas to take key events from";
	}
	return s_didStart;
}

// Every event updates the state as it arrives: a reading has nothing to fetch
void quellon::Platform::ReadKeyboardState()
{
	Start();
}

std::uint16_t quellon::Platform::GetAsyncKeyState(const std::int32_t i_virtualKey)
{
	Start();
	return KeyStates::Get(i_virtualKey);
}

bool quellon::Platform::HasKeyboardFocus(const tWindow i_window)
{
	Start();
	Front::sWindowRecord record;
	return s_hasFocus.load() && Front::FindWindow(i_window, record) && (record.native.id == Web::CanvasWindowId);
}

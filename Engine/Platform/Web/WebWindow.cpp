// The web backend's window hooks (Engine/Platform/Hooks.h): the page's canvas is the main window;
// a hidden window (the function loading's) has no surface of its own. The canvas lives on the
// browser's main thread, which is the program's main thread too.
#include "Engine/Platform/Hooks.h"
#include "Engine/Platform/Web/WebPage.h"

// The page's JavaScript in EM_ASM names the call's arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#include <emscripten/em_asm.h>
#include <emscripten/html5.h>

#include <cerrno>

namespace quellon::Platform::Hooks
{
	bool FailOnDemand(const eFailableCall)
	{
		return false;
	}

	bool CreateNativeWindow(const Front::sClassRecord&, const char* const i_title, const eWindowStyle i_style, Front::sNativeWindow& o_native)
	{
		o_native.id = (i_style == eWindowStyle::Hidden) ? Web::HiddenWindowId : Web::CanvasWindowId;
		if (i_style != eWindowStyle::Hidden)
		{
			Web::SetStatusLine((i_title != nullptr) ? i_title : "");
		}
		return true;
	}

	void DestroyNativeWindow(const Front::sWindowRecord& i_window)
	{
		if (i_window.native.id == Web::CanvasWindowId)
		{
			MAIN_THREAD_ASYNC_EM_ASM({
				if (Module.quellonPage && Module.quellonPage.onWindowGone) Module.quellonPage.onWindowGone();
			});
		}
	}

	bool GetWindowRect(const Front::sWindowRecord& i_window, sRect& o_rect)
	{
		// No frame: the outer rectangle is the client's
		return GetClientRect(i_window, o_rect);
	}

	bool GetClientRect(const Front::sWindowRecord&, sRect& o_rect)
	{
		int width = 0, height = 0;
		if (emscripten_get_canvas_element_size(Web::CanvasSelector, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS)
		{
			SetLastError(ENODEV);
			return false;
		}
		o_rect = { 0, 0, width, height };
		return true;
	}

	bool MoveWindow(const Front::sWindowRecord& i_window, const std::int32_t, const std::int32_t, const std::int32_t i_width, const std::int32_t i_height, const bool)
	{
		// The page places the canvas; only its size is the program's
		if ((i_window.native.id == Web::CanvasWindowId) &&
			(emscripten_set_canvas_element_size(Web::CanvasSelector, i_width, i_height) != EMSCRIPTEN_RESULT_SUCCESS))
		{
			SetLastError(ENODEV);
			return false;
		}
		return true;
	}

	void ShowWindow(const Front::sWindowRecord&, const std::int32_t i_showCommand)
	{
		MAIN_THREAD_EM_ASM({
			const canvas = document.querySelector('#canvas');
			if (canvas) canvas.style.visibility = $0 ? 'visible' : 'hidden';
		}, i_showCommand);
	}

	bool SetWindowText(const Front::sWindowRecord& i_window, const char* const i_text)
	{
		if (i_window.native.id == Web::CanvasWindowId)
		{
			Web::SetStatusLine((i_text != nullptr) ? i_text : "");
		}
		return true;
	}
}

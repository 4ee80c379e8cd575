// A message box is a dialog in the page. The browser's main thread can't wait for a click without
// stopping the page, so the box is shown and the call returns at once; its text is also in the log.
#include "Engine/Platform/MessageBox.h"

// The page's JavaScript in EM_ASM names the call's arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#include <emscripten/em_asm.h>

#include <cstdlib>
#include <cstring>

void quellon::Platform::ShowMessageBox(const tWindow, const char* const i_text, const char* const i_caption)
{
	char* const text = strdup((i_text != nullptr) ? i_text : "");
	char* const caption = strdup((i_caption != nullptr) ? i_caption : "");
	if (!text || !caption)
	{
		std::free(text);
		std::free(caption);
		return;
	}
	MAIN_THREAD_ASYNC_EM_ASM({
		const text = UTF8ToString($0);
		const caption = UTF8ToString($1);
		_free($0);
		_free($1);
		if (Module.quellonPage && Module.quellonPage.onMessageBox) Module.quellonPage.onMessageBox(caption, text);
	}, text, caption);
}

#include "Engine/Platform/Web/WebPage.h"

// The page's JavaScript in EM_ASM names the call's arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#include <emscripten/em_asm.h>

#include <cstdlib>
#include <cstring>

void quellon::Platform::Web::SetStatusLine(const char* const i_text)
{
	// The page gets its own copy: the call doesn't wait for the browser's main thread
	char* const copy = strdup(i_text);
	if (!copy)
	{
		return;
	}
	MAIN_THREAD_ASYNC_EM_ASM({
		const text = UTF8ToString($0);
		_free($0);
		if (Module.quellonPage && Module.quellonPage.onStatusLine) Module.quellonPage.onStatusLine(text);
	}, copy);
}

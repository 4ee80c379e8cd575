#pragma once

// Fetching the OpenGL functions by name needs a current context, so a hidden window with a plain
// legacy context exists just for the time of the lookup
#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/Types.h"

#include <string>

namespace quellon::Graphics
{
	struct sHiddenContextWindow
	{
		Platform::tWindow window = nullptr;
		Platform::tAtom windowClass = 0;
		Platform::tDeviceContext deviceContext = nullptr;
		Platform::tGlContext glContext = nullptr;
	};

	// On failure o_errorMessage holds the reason (one or more sentences; later ones start with "\n")
	cResultCode LoadOpenGlFunctions(std::string* o_errorMessage = nullptr);
	// Null after setting o_errorMessage when the name is unknown
	Platform::tGlFunction GetOpenGlFunction(const char* i_name, std::string* o_errorMessage = nullptr);
	// Nothing made is undone on failure; DestroyHiddenContextWindow releases it
	cResultCode CreateHiddenContextWindow(Platform::tInstance& io_instance, sHiddenContextWindow& io_hiddenWindow, std::string* o_errorMessage = nullptr);
	// Every step runs; failures are appended to o_errorMessage
	cResultCode DestroyHiddenContextWindow(Platform::tInstance i_instance, sHiddenContextWindow& io_hiddenWindow, std::string* o_errorMessage = nullptr);
}

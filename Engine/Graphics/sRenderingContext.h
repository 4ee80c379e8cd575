#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/Types.h"

namespace quellon::Graphics
{
	// The real OpenGL context on the main window, current on the main thread for the whole run
	struct sRenderingContext
	{
		// Set by Graphics::Initialize before Initialize runs
		Platform::tWindow window = nullptr;
		// RenderFrame presents through it
		Platform::tDeviceContext deviceContext = nullptr;
		Platform::tGlContext glContext = nullptr;

		constexpr sRenderingContext() noexcept = default;
		// Runs the clean-up once more at process exit
		~sRenderingContext();
		sRenderingContext(const sRenderingContext&) = delete;
		sRenderingContext& operator=(const sRenderingContext&) = delete;

		// Each failure is logged; nothing is undone here (CleanUp releases it)
		cResultCode Initialize();
		// Empties the record whatever fails; safe on an empty record
		cResultCode CleanUp();
	};

	extern sRenderingContext renderingContext;
}

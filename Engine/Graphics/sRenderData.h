#pragma once

#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/sDrawCall.h"
#include "Engine/Graphics/sFrameConstants.h"

#include <cstddef>
#include <cstdint>

namespace quellon::Graphics
{
	// Everything needed to render one frame, handed from the application loop thread to the main thread
	struct sRenderData
	{
		// First, so the frame constant buffer is filled straight from the record
		sFrameConstants frameConstants;
		struct
		{
			float red = 0.0f, green = 0.0f, blue = 0.0f;
		} clearColor;
		std::uint32_t drawCallCount = 0;
		sDrawCall drawCalls[MaxDrawCallsPerFrame];

		// Gives back the references of the valid entries and empties the list; transforms, colour
		// and frame constants stay as they are
		void ReleaseDrawCalls();
	};
	static_assert(offsetof(sRenderData, frameConstants) == 0);
}

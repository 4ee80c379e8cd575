#pragma once

#include "Engine/Math/cMatrix4x4.h"

#include <cstddef>

namespace quellon::Graphics
{
	// The frame constant buffer's contents, in the std140 layout of the shaders' block at binding 0
	struct sFrameConstants
	{
		Math::cMatrix4x4 worldToCamera;
		Math::cMatrix4x4 cameraToProjected;
		float realSecondsElapsed = 0.0f;
		float simulationSecondsElapsed = 0.0f;
		// Rounds the block up to a multiple of 16 bytes; nothing writes it
		float padding[2] = { 0.0f, 0.0f };
	};
	static_assert(sizeof(sFrameConstants) == 144);
	static_assert(offsetof(sFrameConstants, cameraToProjected) == 64);
	static_assert(offsetof(sFrameConstants, realSecondsElapsed) == 128);
	static_assert(offsetof(sFrameConstants, simulationSecondsElapsed) == 132);
}

#pragma once

#include "Engine/Graphics/sDrawConstants.h"
#include "Engine/Math/cMatrix4x4.h"

#include <cstddef>

namespace quellon::Graphics
{
	class cMesh;
	class cEffect;

	// One entry of a frame; a valid entry holds one reference on its mesh and one on its effect
	struct sDrawCall
	{
		// Uploaded straight from here as the draw-call constants
		Math::cMatrix4x4 localToWorld;
		cMesh* mesh = nullptr;
		cEffect* effect = nullptr;
	};
	static_assert(offsetof(sDrawCall, localToWorld) == 0);
	static_assert(sizeof(Math::cMatrix4x4) == sizeof(sDrawConstants));
}

#pragma once

#include "Engine/Math/cMatrix4x4.h"

namespace quellon::Graphics
{
	// The draw-call constant buffer's contents, in the std140 layout of the shaders' block at binding 2
	struct sDrawConstants
	{
		Math::cMatrix4x4 localToWorld;
	};
	static_assert(sizeof(sDrawConstants) == 64);
}

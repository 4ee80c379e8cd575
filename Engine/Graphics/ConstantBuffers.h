#pragma once

#include "Engine/Graphics/cConstantBuffer.h"

namespace quellon::Graphics
{
	// The renderer's two buffers: frame constants at binding 0, draw-call constants at binding 2
	extern cConstantBuffer frameConstantBuffer;
	extern cConstantBuffer drawConstantBuffer;
}

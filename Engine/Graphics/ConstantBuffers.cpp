/*
 * Defines the renderer's two uniform buffers; their shared init priority places them in the
 * program's start-up and exit order.
 */
#include "Engine/Graphics/ConstantBuffers.h"

#include "Engine/Foundation/ExitOrder.h"

namespace quellon::Graphics
{
	cConstantBuffer frameConstantBuffer __attribute__((init_priority(QUELLON_EXIT_ORDER_CONSTANT_BUFFERS))) { cConstantBuffer::eType::Frame };
	cConstantBuffer drawConstantBuffer __attribute__((init_priority(QUELLON_EXIT_ORDER_CONSTANT_BUFFERS))) { cConstantBuffer::eType::DrawCall };
}

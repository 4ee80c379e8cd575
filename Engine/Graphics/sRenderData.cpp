/*
 * Releases the mesh and effect of each counted entry in a frame's list, then zeroes the count, so
 * a repeated call does nothing.
 */
#include "Engine/Graphics/sRenderData.h"

#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"

namespace quellon::Graphics
{
	void sRenderData::ReleaseDrawCalls()
	{
		for (std::uint32_t i = 0; i < drawCallCount; ++i)
		{
			sDrawCall& drawCall = drawCalls[i];
			if (drawCall.mesh)
			{
				drawCall.mesh->Release();
				drawCall.mesh = nullptr;
			}
			if (drawCall.effect)
			{
				drawCall.effect->Release();
				drawCall.effect = nullptr;
			}
		}
		drawCallCount = 0;
	}
}

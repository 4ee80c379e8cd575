#pragma once

// The renderer's own view of the frame hand-over (the public operations are in Graphics.h)
namespace quellon::Graphics
{
	struct sRenderData;

	// Gives back the references of both records, the first record first
	void ReleaseAllRenderData();
}

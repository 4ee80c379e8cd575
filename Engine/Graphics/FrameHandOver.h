#pragma once

#include <cstdint>

// The renderer's own view of the frame hand-over (the public operations are in Graphics.h)
namespace quellon::Graphics
{
	struct sRenderData;

	// Gives back the references of both records, the first record first
	void ReleaseAllRenderData();

	// Main thread, once the context is current: a negative rate follows the display (its vertical
	// blank with a backstop timer, or a timer at its refresh rate where the driver can't wait for
	// it), 0 draws as fast as the machine can, any other rate is kept by the timer
	void ChooseFramePacing(std::int32_t i_framesPerSecond);
	// Back to no timer, as before any start-up
	void ResetFramePacing();

	// The main thread's side of one frame, which RenderFrame runs around its drawing: waits for the
	// submitted frame and exchanges the records (null as TakeSubmittedFrame) ...
	sRenderData* TakeSubmittedFrameToDraw();
	// ... and, once it has been presented, frees the other record for the loop thread
	bool HandBackSubmitSlot();
}

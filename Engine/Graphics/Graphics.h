#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/Types.h"

#include <cstdint>

namespace quellon::Math
{
	class cMatrix4x4;
}
namespace quellon::Motion
{
	struct sBodyState;
}

namespace quellon::Graphics
{
	class cMesh;
	class cEffect;
	struct sRenderData;

	inline constexpr std::uint32_t MaxDrawCallsPerFrame = 64;

	struct sInitializationParameters
	{
		Platform::tWindow mainWindow = nullptr;
		Platform::tInstance instance = nullptr;
		// Negative: paced to the display; 0: as fast as the machine draws; otherwise this many a second
		std::int32_t framesPerSecond = -1;
	};

	// Main thread
	cResultCode Initialize(const sInitializationParameters& i_parameters);
	cResultCode CleanUp();
	// Waits for a submitted frame, draws and presents it, and only then hands the other record back
	// to the loop thread, so that the next frame is filled from input read after this one was shown.
	// False when no frame came (see TakeSubmittedFrame).
	bool RenderFrame();
	// The rate that the application loop thread's timer keeps, 0 for none (unpaced); where the swap
	// waits for the display, a backstop above its rate. Set by Initialize.
	std::uint32_t GetTimerFrameRate();

	// Application loop thread, in the order of one frame: the wait comes first, so that everything
	// after it (input, steps, the frame's data) is as fresh as it can be when the frame is drawn
	cResultCode WaitForSubmitSlot(std::uint32_t i_timeoutMilliseconds);
	void SetClearColor(float i_red, float i_green, float i_blue);
	void SetCamera(const Math::cMatrix4x4& i_worldToCamera, const Math::cMatrix4x4& i_cameraToProjected);
	void SubmitDraw(const Motion::sBodyState& i_body, cMesh* i_mesh, cEffect* i_effect, float i_timeOffset);
	void SetElapsedTime(float i_realSecondsElapsed, float i_simulationSecondsElapsed);
	cResultCode SignalFrameSubmitted();

	// The hand-over without the drawing, for programs and tests that have no rendering context:
	// creates the two events (Initialize does this too) ...
	cResultCode InitializeFrameHandOver();
	// ... and takes the next submitted frame (wait, exchange, and at once the signal that RenderFrame
	// gives after its present).
	// Returns the record to draw, or null when the wait or the signal failed, or when a message sent
	// by another thread ended the program while waiting.
	sRenderData* TakeSubmittedFrame();
}

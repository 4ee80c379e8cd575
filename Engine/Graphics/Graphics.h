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
	};

	// Main thread
	cResultCode Initialize(const sInitializationParameters& i_parameters);
	cResultCode CleanUp();
	// Waits for a submitted frame, hands the other record back to the loop thread, draws and presents
	void RenderFrame();

	// Application loop thread, in the order of one frame
	cResultCode WaitForSubmitSlot(std::uint32_t i_timeoutMilliseconds);
	void SetClearColor(float i_red, float i_green, float i_blue);
	void SetCamera(const Math::cMatrix4x4& i_worldToCamera, const Math::cMatrix4x4& i_cameraToProjected);
	void SubmitDraw(const Motion::sBodyState& i_body, cMesh* i_mesh, cEffect* i_effect, float i_timeOffset);
	void SetElapsedTime(float i_realSecondsElapsed, float i_simulationSecondsElapsed);
	cResultCode SignalFrameSubmitted();

	// The hand-over without the drawing, for programs and tests that have no rendering context:
	// creates the two events (Initialize does this too) ...
	cResultCode InitializeFrameHandOver();
	// ... and takes the next submitted frame the way RenderFrame does (wait, exchange, signal).
	// Returns the record to draw, or null when the wait or the signal failed, or when a message sent
	// by another thread ended the program while waiting.
	sRenderData* TakeSubmittedFrame();
}

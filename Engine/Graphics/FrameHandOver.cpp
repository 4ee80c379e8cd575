// The two render data records and the two events that hand one frame at a time from the
// application loop thread to the main thread. No frame is in flight: the loop thread fills the
// next record only after the main thread has presented the previous one.

#include "Engine/Graphics/FrameHandOver.h"

#include "Engine/Foundation/ExitOrder.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Foundation/UserMessage.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderData.h"
#include "Engine/Math/sBodyState.h"

#include <string>
#include <utility>

namespace
{
	using namespace quellon;

	// Constant-initialized, so they exist before anything runs
	Graphics::sRenderData s_renderData[2];
	// Only the main thread exchanges them; the events order the accesses of the two threads
	Graphics::sRenderData* s_dataBeingFilled = &s_renderData[0];
	Graphics::sRenderData* s_dataBeingRendered = &s_renderData[1];

	// Signaled: the record behind s_dataBeingFilled is free for the application loop thread
	Sync::cEvent s_canSubmitEvent __attribute__((init_priority(QUELLON_EXIT_ORDER_EVENTS)));
	// Signaled: the record behind s_dataBeingFilled has been filled completely
	Sync::cEvent s_frameSubmittedEvent __attribute__((init_priority(QUELLON_EXIT_ORDER_EVENTS)));

	// Loop thread only: the draws of the frame being filled that the limit left out, and whether
	// this run has said so already (a game over the limit would otherwise say it every frame)
	std::uint32_t s_leftOutDrawCount = 0;
	std::string s_firstLeftOutMesh;
	bool s_isDrawLimitLogged = false;
}

namespace quellon::Graphics
{
	cResultCode InitializeFrameHandOver()
	{
		// A second start-up in the same process begins the hand-over afresh instead of leaking the
		// first pair of events
		s_frameSubmittedEvent.Close();
		s_canSubmitEvent.Close();
		s_leftOutDrawCount = 0;
		s_isDrawLimitLogged = false;
		if (const auto result = s_frameSubmittedEvent.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled); result.IsFailure())
		{
			return result;
		}
		return s_canSubmitEvent.Create(Sync::eResetType::Automatic, Sync::eInitialState::Signaled);
	}

	sRenderData* TakeSubmittedFrameToDraw()
	{
		const auto waitResult = s_frameSubmittedEvent.WaitWhileHandlingSentMessages(Sync::NoTimeOut);
		if (waitResult == ResultCodes::TimedOut)
		{
			// A message sent while waiting ended the program (the main window was closed), and no
			// further frame will come
			return nullptr;
		}
		if (waitResult.IsFailure())
		{
			Log::Error("Waiting for the application loop to submit data to be rendered failed");
			UserMessage::Show("The renderer failed to wait for the application to submit data to be rendered."
				" The application is probably in a bad state and should be exited");
			return nullptr;
		}
		std::swap(s_dataBeingFilled, s_dataBeingRendered);
		return s_dataBeingRendered;
	}

	bool HandBackSubmitSlot()
	{
		if (s_canSubmitEvent.Signal().IsFailure())
		{
			Log::Error("Failed to signal that new render data can be submitted");
			UserMessage::Show("The renderer failed to signal to the application that new graphics data can be submitted."
				" The application is probably in a bad state and should be exited");
			return false;
		}
		return true;
	}

	sRenderData* TakeSubmittedFrame()
	{
		sRenderData* const renderData = TakeSubmittedFrameToDraw();
		return (renderData && HandBackSubmitSlot()) ? renderData : nullptr;
	}

	void ReleaseAllRenderData()
	{
		s_renderData[0].ReleaseDrawCalls();
		s_renderData[1].ReleaseDrawCalls();
	}

	cResultCode WaitForSubmitSlot(const std::uint32_t i_timeoutMilliseconds)
	{
		return s_canSubmitEvent.Wait(i_timeoutMilliseconds);
	}

	void SetClearColor(const float i_red, const float i_green, const float i_blue)
	{
		auto& clearColor = s_dataBeingFilled->clearColor;
		clearColor.red = i_red;
		clearColor.green = i_green;
		clearColor.blue = i_blue;
	}

	void SetCamera(const Math::cMatrix4x4& i_worldToCamera, const Math::cMatrix4x4& i_cameraToProjected)
	{
		s_dataBeingFilled->frameConstants.worldToCamera = i_worldToCamera;
		s_dataBeingFilled->frameConstants.cameraToProjected = i_cameraToProjected;
	}

	void SubmitDraw(const Motion::sBodyState& i_body, cMesh* const i_mesh, cEffect* const i_effect, const float i_timeOffset)
	{
		if (!i_mesh || !i_effect)
		{
			return;
		}
		const Math::cMatrix4x4 localToWorld = i_body.PredictTransform(i_timeOffset);
		sRenderData& renderData = *s_dataBeingFilled;
		if (renderData.drawCallCount >= MaxDrawCallsPerFrame)
		{
			// Said once the frame is whole, with its count
			if (!s_isDrawLimitLogged)
			{
				if (s_leftOutDrawCount == 0)
				{
					s_firstLeftOutMesh = i_mesh->GetPath();
				}
				++s_leftOutDrawCount;
			}
			return;
		}
		i_mesh->AddReference();
		i_effect->AddReference();
		sDrawCall& drawCall = renderData.drawCalls[renderData.drawCallCount];
		drawCall.localToWorld = localToWorld;
		drawCall.mesh = i_mesh;
		drawCall.effect = i_effect;
		++renderData.drawCallCount;
	}

	void SetElapsedTime(const float i_realSecondsElapsed, const float i_simulationSecondsElapsed)
	{
		s_dataBeingFilled->frameConstants.realSecondsElapsed = i_realSecondsElapsed;
		s_dataBeingFilled->frameConstants.simulationSecondsElapsed = i_simulationSecondsElapsed;
	}

	cResultCode SignalFrameSubmitted()
	{
		if (s_leftOutDrawCount > 0)
		{
			Log::Error("A mesh couldn't be submitted because the frame already has the maximum of %u draw calls (SubmitDraw calls in one frame):"
					   " the frame had %u, the first %u are drawn and the rest, from the mesh %s on, are left out; this is logged once per run",
				MaxDrawCallsPerFrame, MaxDrawCallsPerFrame + s_leftOutDrawCount, MaxDrawCallsPerFrame, s_firstLeftOutMesh.c_str());
			s_isDrawLimitLogged = true;
			s_leftOutDrawCount = 0;
		}
		return s_frameSubmittedEvent.Signal();
	}
}

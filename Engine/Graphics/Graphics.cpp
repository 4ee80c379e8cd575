// The renderer's start-up, shut-down and the drawing of one frame

#include "Engine/Graphics/Graphics.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/ConstantBuffers.h"
#include "Engine/Graphics/FrameHandOver.h"
#include "Engine/Graphics/OpenGlFunctionLoading.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderData.h"
#include "Engine/Graphics/sRenderingContext.h"

#include <string>

namespace
{
	using namespace quellon;

	// Binds only after a successful Initialize, since the buffer's id is needed for it. A failure
	// is passed on with nothing bound.
	cResultCode InitializeAndBind(Graphics::cConstantBuffer& io_buffer)
	{
		const auto result = io_buffer.Initialize();
		if (result.IsSuccess())
		{
			// The binding point is the type; nothing else ever binds there, so it holds for the run
			Graphics::glBindBufferBase(GL_UNIFORM_BUFFER, io_buffer.GetType(), io_buffer.GetBufferId());
		}
		return result;
	}
}

namespace quellon::Graphics
{
	// Stops at the first failure and undoes nothing itself. The context must be ready before the
	// pacing is chosen, which uses its device context, and before the buffers, whose binding is an
	// OpenGL call.
	cResultCode Initialize(const sInitializationParameters& i_parameters)
	{
		renderingContext.window = i_parameters.mainWindow;
		{
			std::string errorMessage;
			if (const auto result = LoadOpenGlFunctions(&errorMessage); result.IsFailure())
			{
				Log::Error("%s", errorMessage.c_str());
				return result;
			}
		}
		if (const auto result = renderingContext.Initialize(); result.IsFailure())
		{
			return result;
		}
		ChooseFramePacing(i_parameters.framesPerSecond);
		if (const auto result = InitializeAndBind(frameConstantBuffer); result.IsFailure())
		{
			return result;
		}
		if (const auto result = InitializeAndBind(drawConstantBuffer); result.IsFailure())
		{
			return result;
		}
		return InitializeFrameHandOver();
	}

	// Goes on after a failure, so that one failed step doesn't keep the others from running, and
	// returns the first failure. The context goes last, after everything that was made with it.
	cResultCode CleanUp()
	{
		auto result = ResultCodes::Success;
		ReleaseAllRenderData();
		ResetFramePacing();
		ResultCodes::KeepFirstFailure(result, drawConstantBuffer.CleanUp());
		ResultCodes::KeepFirstFailure(result, frameConstantBuffer.CleanUp());
		ResultCodes::KeepFirstFailure(result, renderingContext.CleanUp());
		return result;
	}

	bool RenderFrame()
	{
		sRenderData* const renderData = TakeSubmittedFrameToDraw();
		if (!renderData)
		{
			// No frame was taken, so the submit slot isn't handed back either.
			return false;
		}

		glClearColor(renderData->clearColor.red, renderData->clearColor.green, renderData->clearColor.blue, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		// The last draw call of the previous frame may have turned depth writes off
		glDepthMask(GL_TRUE);
		glClearDepth(1.0);
		// glClear leaves the depth buffer as it is while depth writes are off, so this must follow
		// glDepthMask.
		glClear(GL_DEPTH_BUFFER_BIT);

		frameConstantBuffer.Update(&renderData->frameConstants);
		for (std::uint32_t i = 0; i < renderData->drawCallCount; ++i)
		{
			const sDrawCall& drawCall = renderData->drawCalls[i];
			// All draw calls share this one buffer, so each transform must be written just before
			// its own Draw.
			drawConstantBuffer.Update(&drawCall.localToWorld);
			drawCall.effect->Bind();
			drawCall.mesh->Draw();
		}

		Platform::SwapBuffers(renderingContext.deviceContext);
		// Gives back the references that SubmitDraw took, before the next exchange makes this
		// record the one being filled.
		renderData->ReleaseDrawCalls();
		return HandBackSubmitSlot();
	}
}

#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Types.h"
#include "Game/PadBindings.h"

namespace quellon
{
	namespace
	{
		constexpr std::uint16_t s_iconResource = cPelkoGame::IconResource;
	}

	void cPelkoGame::GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const
	{
		o_width = 1280;
		o_height = 960;
	}

	const char* cPelkoGame::GetWindowTitle() const
	{
		return "Pelko's QUELLON Game -- OpenGL";
	}

	const char* cPelkoGame::GetWindowClassName() const
	{
		return "Pelko's QUELLON Game Main Window Class";
	}

	const std::uint16_t* cPelkoGame::GetLargeIconResource() const
	{
		return &s_iconResource;
	}

	const std::uint16_t* cPelkoGame::GetSmallIconResource() const
	{
		return &s_iconResource;
	}

	cResultCode cPelkoGame::Initialize()
	{
		// A command line that asks for anything unknown fails the start before anything is loaded
		if (const auto result = options.Read(commandLine.c_str()); result.IsFailure())
		{
			return result;
		}
		// Only an effect that fails to load fails the start; a missing mesh is drawn as nothing
		if (const auto result = board.Initialize(); result.IsFailure())
		{
			return result;
		}
		camera.body.position = Math::sVector3{ 0.2f, 1.0f, 10.0f };
		// A missing or broken input table is not a failure: the game runs on and its keys do nothing. A
		// replay plays on the table that its session starts with.
		const bool isTableLoaded = options.replayPath.empty() && rules.LoadInputTable().IsSuccess();
		if (const auto result = StartSession(isTableLoaded); result.IsFailure())
		{
			return result;
		}
		rules.ReserveStorage();
		PadBindings::Load();
		// Without pads the keyboard still plays
		if (!Platform::StartPadReader())
		{
			Log::Error("Pads can't be read: %s", System::GetLastErrorText(Platform::GetLastError()).c_str());
		}
		Log::Message("Pelko's QUELLON Game was initialized. 1 / 2 / 3 picks Free / Attacking / In the air; J K L Space are pressed; Enter ends the attack or lands");
		return ResultCodes::Success;
	}

	cResultCode cPelkoGame::CleanUp()
	{
		Platform::StopPadReader();
		PadBindings::LogPadNotices();
		EndSession();
		board.CleanUp();
		Log::Message("Pelko's QUELLON Game was cleaned up");
		return ResultCodes::Success;
	}

	void cPelkoGame::UpdateSimulationFromTime(const float i_elapsedSecondCount_sinceLastUpdate)
	{
		camera.body.Update(i_elapsedSecondCount_sinceLastUpdate);
		if (isReplaying)
		{
			// A key recorded after step N acts before step N + 1, also when one iteration runs several steps
			PlayDueEvents();
			// Events of this step count still wait for a later iteration: the step waits with them
			if (isReplayOver || player.HasDueEvents(rules))
			{
				return;
			}
		}
		rules.StepRules(i_elapsedSecondCount_sinceLastUpdate);
	}

	void cPelkoGame::SubmitRenderData(const float i_elapsedSecondCount_systemTime, const float i_elapsedSecondCount_sinceLastSimulationUpdate)
	{
		Graphics::SetClearColor(0.08f, 0.1f, 0.16f);

		const float aspectRatio = (windowResolutionWidth == 0 || windowResolutionHeight == 0)
			? 1.0f
			: static_cast<float>(windowResolutionWidth) / static_cast<float>(windowResolutionHeight);
		Graphics::SetCamera(camera.GetWorldToCamera(i_elapsedSecondCount_sinceLastSimulationUpdate), camera.GetCameraToProjected(aspectRatio));
		board.Submit(i_elapsedSecondCount_systemTime);
	}

	void cPelkoGame::OnHistoriesCleared()
	{
		board.StopTeapot();
	}

	void cPelkoGame::OnRunModeChanged()
	{
		board.ShowRunMode();
	}
}

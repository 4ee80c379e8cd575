#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"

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
		if (const auto result = InitializeScene(); result.IsFailure())
		{
			return result;
		}
		// A missing or broken input table is not a failure: the game runs on and its keys do nothing
		static_cast<void>(rules.LoadInputTable());
		rules.ReserveStorage();
		Log::Message("Pelko's QUELLON Game was initialized. 1 / 2 / 3 picks Free / Attacking / In the air; J K L Space are pressed; Enter ends the attack or lands");
		return ResultCodes::Success;
	}

	cResultCode cPelkoGame::CleanUp()
	{
		CleanUpScene();
		Log::Message("Pelko's QUELLON Game was cleaned up");
		return ResultCodes::Success;
	}

	void cPelkoGame::UpdateSimulationFromTime(const float i_elapsedSecondCount_sinceLastUpdate)
	{
		camera.body.Update(i_elapsedSecondCount_sinceLastUpdate);
		rules.StepRules(i_elapsedSecondCount_sinceLastUpdate);
	}
}

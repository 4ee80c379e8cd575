// The program: the game as the one application, run by the framework
#include "Engine/Application/Run.h"
#include "Engine/Platform/ProgramEntry.h"
#include "Engine/Platform/Resources.h"
#include "Game/ProgramInformation.h"
#include "Game/Resources/Icons.h"
#include "Game/cPelkoGame.h"

std::int32_t quellon::Platform::RunProgram(const tInstance i_instance, const char* const i_commandLine, const std::int32_t i_showCommand)
{
	// Answered before anything starts: no window, no message box, no log
	if (const auto request = ProgramInformation::Find(i_commandLine); request != ProgramInformation::eRequest::None)
	{
		return ProgramInformation::Answer(request);
	}

	Application::sStartupArguments arguments;
	arguments.instance = i_instance;
	arguments.commandLine = i_commandLine;
	arguments.showCommand = i_showCommand;

	// Before any window exists, so the window class finds the icon group (the Windows program
	// has it as a resource of the .exe as well)
	SetIconResources(Resources::iconGroups, Resources::iconGroupCount);

	std::int32_t exitCode = 0;
	{
		cPelkoGame game;
		game.SetCommandLine(i_commandLine);
		exitCode = Application::Run(game, arguments);
	}
	return exitCode;
}

// The program's entry: the game as the one application, run by the framework
#include "Engine/Application/Run.h"
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/Window.h"
#include "Game/Resources/Icons.h"
#include "Game/cPelkoGame.h"

#include <string>

int main(const int i_argumentCount, char** const i_arguments)
{
	// The command line without the program's own name; carried along, read by nothing
	std::string commandLine;
	for (int i = 1; i < i_argumentCount; ++i)
	{
		if (i > 1)
		{
			commandLine += ' ';
		}
		commandLine += i_arguments[i];
	}
	quellon::Application::sStartupArguments arguments;
	arguments.instance = quellon::Platform::GetProgramInstance();
	arguments.commandLine = commandLine.c_str();
	arguments.showCommand = quellon::Platform::ShowNormal;

	// Before any window exists, so the window class finds the icon group
	quellon::Platform::SetIconResources(quellon::Resources::iconGroups, quellon::Resources::iconGroupCount);

	int exitCode = 0;
	{
		quellon::cPelkoGame game;
		exitCode = quellon::Application::Run(game, arguments);
	}
	return exitCode;
}

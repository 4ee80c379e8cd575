// The web program's entry point: the page's arguments (Module.arguments) as one command line, and
// the program's own start. It runs on the browser's main thread, whose loop is a callback per frame
// (MainLoop.h).
#include "Engine/Platform/CommandLine.h"
#include "Engine/Platform/ProgramEntry.h"
#include "Engine/Platform/Window.h"

#include <string>

int main(const int i_argumentCount, char** const i_arguments)
{
	std::string commandLine;
	for (int i = 1; i < i_argumentCount; ++i)
	{
		if (i > 1)
		{
			commandLine += ' ';
		}
		commandLine += quellon::CommandLine::Quote(i_arguments[i]);
	}
	return quellon::Platform::RunProgram(quellon::Platform::GetProgramInstance(), commandLine.c_str(), quellon::Platform::ShowNormal);
}

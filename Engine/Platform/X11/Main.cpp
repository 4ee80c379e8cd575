// The Linux program's entry point: the arguments as one command line, quoted where they need it,
// and the program's own start
#include "Engine/Platform/CommandLine.h"
#include "Engine/Platform/ProgramEntry.h"
#include "Engine/Platform/Window.h"

#include <string>

int main(const int i_argumentCount, char** const i_arguments)
{
	// The command line without the program's own name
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

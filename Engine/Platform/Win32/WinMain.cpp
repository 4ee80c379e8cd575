// The Windows program's entry point: hands what Windows gives it to the program
#include "Engine/Platform/ProgramEntry.h"
#include "Engine/Platform/Win32/Win32Internal.h"

int WINAPI WinMain(const HINSTANCE i_instance, HINSTANCE, const LPSTR i_commandLine, const int i_showCommand)
{
	return quellon::Platform::RunProgram(i_instance, i_commandLine, i_showCommand);
}

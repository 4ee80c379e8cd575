#pragma once

#include "Engine/Platform/Types.h"

namespace quellon::Platform
{
	// The program's own start, defined by the program and called by the system's entry point
	// (main on Linux, WinMain on Windows) with what that entry point was given. Returns the
	// process exit code.
	std::int32_t RunProgram(tInstance i_instance, const char* i_commandLine, std::int32_t i_showCommand);
}

#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <string>

namespace quellon
{
	// What the program's command line asks for: a session to record, or one to play instead of the keyboard
	struct sProgramOptions
	{
		// Empty when not asked for; at most one of the two is set
		std::string recordPath;
		std::string replayPath;
		// --partial: a cut-off session is replayed up to its last whole event
		bool isPartialReplay = false;

		// Reads the options from the command line (without the program's name). A command line that
		// asks for anything else is logged as an error and read as nothing at all.
		cResultCode Read(const char* i_commandLine);
	};
}

#pragma once

#include "Engine/Foundation/ResultCodes.h"

namespace quellon::Log
{
	// Makes sure quellon.log is open: truncates it at the first use of a process, appends after
	// a clean-up, and rebuilds the stream when a message arrives after it was destroyed at exit.
	cResultCode Initialize();
	// Writes "Closing log file" and closes the file
	cResultCode CleanUp();

	// One line each; Error also flushes. Text built at run time goes in as the argument of "%s".
	cResultCode Message(const char* i_format, ...) __attribute__((format(printf, 1, 2)));
	cResultCode Error(const char* i_format, ...) __attribute__((format(printf, 1, 2)));
}

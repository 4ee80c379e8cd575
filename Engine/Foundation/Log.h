#pragma once

#include "Engine/Foundation/ResultCodes.h"

namespace quellon::Log
{
	// In the current folder
	inline constexpr const char* FileName = "quellon.log";

	// Makes sure quellon.log is open: truncates it at the first use of a process, appends after
	// a clean-up, and rebuilds the stream when a message arrives after it was destroyed at exit.
	// The file is this process's alone: while another process writes it, it can't be opened and
	// is left as it is.
	cResultCode Initialize();
	// Why the file couldn't be opened at its first use (nothing can say it in the file itself), e.g.
	// "another copy of the program is running in this folder"; null while that hasn't failed
	const char* GetOpeningFailure();
	// Writes "Closing log file" and closes the file
	cResultCode CleanUp();

	// For a process that ends at once, running no more clean-up: writes out the lines written so
	// far (and with i_close, "Closing log file", then closes the file). No thread can write to
	// the log after it, so the file ends as it was left.
	void EndForImmediateExit(bool i_close);

	// From now on every line also goes to standard output as it is written, when that is a
	// terminal; the file's flushing stays as it is. A terminal that stops reading holds up no
	// thread that logs: lines it can't take in time are left out of it (never out of the file).
	// Call it once the request signals are blocked (Platform::WatchEndRequests).
	cResultCode EchoToTerminal();

	// One line each; Error also flushes. Text built at run time goes in as the argument of "%s".
	cResultCode Message(const char* i_format, ...) __attribute__((format(printf, 1, 2)));
	cResultCode Error(const char* i_format, ...) __attribute__((format(printf, 1, 2)));
}

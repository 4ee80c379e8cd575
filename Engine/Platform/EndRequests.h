#pragma once

#include <cstdint>

// Ends of a run that come from outside the program: a request to end it (SIGINT, SIGTERM or SIGHUP
// on Linux), and the loss of the display connection. On Windows the end of the session reaches the
// main window as messages instead, and these do nothing.
namespace quellon::Platform
{
	// Called with the request's name, e.g. "SIGINT (Ctrl-C)". The first request's handler runs on the
	// thread that takes the request (the message loop, before the main window is closed for it; a
	// message box it closes; a start it stops), never on the thread that waits for the signals, so a
	// log that takes no writes never keeps that thread from hearing the next one. The immediate
	// handler runs for a SIGINT that cuts an ending short, just before the process ends; it gets a
	// second at most, after which the process ends by the signal whatever that handler waits for.
	using tEndRequestHandler = void (*)(const char* i_request);
	using tImmediateEndHandler = void (*)(const char* i_request);

	// Blocks the request signals in the calling thread, so in every thread started after it, and
	// starts the thread that waits for them. Call it before any other thread starts; later calls do
	// nothing. The first request becomes a close of the main window (as if its close box was
	// clicked). While an ending runs (that one, or one that BeginEnding announced), a SIGTERM or
	// SIGHUP belongs to it (a closed terminal and a logout send more than one) and changes nothing;
	// a SIGINT, a person's Ctrl-C, calls the immediate handler and ends the process at once. Signals
	// that were already pending together when the first was taken are one request. Signals that were
	// ignored when the program started stay ignored. False, with the last error set, when the waiting
	// thread couldn't be started (the signals then keep their default).
	bool WatchEndRequests(tEndRequestHandler i_onRequest, tImmediateEndHandler i_beforeImmediateEnd);

	// An ending that no signal asked for is under way (the main window is closing, the display is
	// gone): from now on a SIGTERM or SIGHUP is part of it, and only a SIGINT cuts it short
	void BeginEnding();

	// The number of the signal that asked for the end (0 when none did); it is set as soon as the
	// signal arrives, before any handler ran
	int GetEndRequestSignal();
	// Has the request's handler say it (once, on the calling thread), when a signal asked for the end
	void SayEndRequest();
	// After everything else, when a signal asked for the end: ends the process by that signal with
	// its default action, so the parent sees what ended it (a shell's 130, 143 or 129). Returns
	// when no signal asked for the end.
	void EndByRequestSignal();

	// Called on the thread that found the display connection lost, with the last-error code that
	// says how; the process then ends with exit code 1 as soon as it returns, running no exit
	// handlers (the program's objects are still in the hands of its threads)
	using tDisplayLostHandler = void (*)(std::uint32_t i_error);
	void SetDisplayLostHandler(tDisplayLostHandler i_handler);

	// Ends the process at once with the exit code: no exit handlers, no flushing of the C
	// library's streams
	[[noreturn]] void EndProcessNow(std::int32_t i_exitCode);

	// For the backends
	namespace EndRequests
	{
		// True once after a request arrived: the message loop that takes it closes its main window
		bool TakeRequest();
		tDisplayLostHandler GetDisplayLostHandler();
	}
}

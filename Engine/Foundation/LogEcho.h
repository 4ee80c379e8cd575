#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstddef>

// The log's lines shown live in the terminal that standard output is, as they are written. They
// go through a bounded queue to a thread of their own, so a terminal that stops reading never
// holds up the thread that logs; when the queue is full a line is not shown (the file still gets
// it), and the terminal is told how many were left out once it takes lines again.
namespace quellon::LogEcho
{
	// Starts the echo when standard output is a terminal (success without one). Called once the
	// request signals are blocked, so the echo's thread never takes one.
	cResultCode Start();
	// Queues one line (without its line end), its control bytes escaped; never waits for the
	// terminal. With the log's lock held.
	void Queue(const char* i_text, std::size_t i_length);
	// Logs, once, why the terminal stopped taking lines, when it did. With the log's lock held and
	// the file open, so that the line lands before the file's last one.
	void ReportFailure();
	// Before the process ends: gives the terminal a short moment to show what is queued. Returns at
	// once when the queue is empty, when the terminal takes nothing, and when a write that waits
	// by itself has been waiting for a paused terminal.
	void Drain();
}

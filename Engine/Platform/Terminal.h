#pragma once

#include <cstdint>
#include <string_view>

// The standard output when a person watches it: a terminal on Linux, a console on Windows. Writes
// to it never wait for a terminal that stops reading (a paused one, or one whose buffer is full).
// A program in the background of its terminal writes nothing while the terminal stops background
// writers (tostop): the terminal takes nothing then.
namespace quellon::Platform
{
	struct sTerminal;
	using tTerminal = sTerminal*;

	// The standard output, opened for writing lines to it, when it is a terminal; null when it is
	// not (a pipe, a file, nothing) or can't be opened. Open for the rest of the process.
	tTerminal OpenStandardOutputTerminal();
	// What ends a line there: "\n" on Linux, "\r\n" on Windows
	const char* GetTerminalLineEnd();

	enum class eTerminalWrite : std::uint8_t
	{
		Written,    // some or all of it (o_written says how much)
		Full,       // nothing: the terminal takes nothing now
		Failed,     // it will never take anything again
	};
	eTerminalWrite WriteToTerminal(tTerminal i_terminal, const char* i_text, std::uint32_t i_size, std::uint32_t& o_written);
	// True once the terminal takes text again, false after the time-out. A terminal whose writes
	// wait for it themselves (a Windows console) answers true at once.
	bool WaitUntilTerminalTakesText(tTerminal i_terminal, std::uint32_t i_timeoutMilliseconds);
	// Whether WriteToTerminal can itself wait while the terminal stops reading
	bool CanTerminalWritesWait(tTerminal i_terminal);

	// Writes the text to standard error whole, by the same rule as the terminal's lines: while the
	// program is held in the background of a terminal that stops background writers, nothing
	// (writing would stop the whole program); whatever standard error is, never stopped by it
	void WriteToStandardError(std::string_view i_text);
}

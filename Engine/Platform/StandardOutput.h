#pragma once

#include <string_view>

namespace quellon::Platform
{
	// Writes the text (lines ended by "\n") to the program's standard output at once, for a program
	// that answers on the command line and ends. A Windows program of the windows subsystem started
	// from a console has no standard output of its own: the text then goes to that console, when
	// there is one, with CR LF line ends; with none it goes nowhere and that is no failure.
	// False, with the reason in the last error, when the text couldn't be written whole.
	bool WriteToStandardOutput(std::string_view i_text);
}

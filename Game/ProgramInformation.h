#pragma once

#include <cstdint>

namespace quellon::ProgramInformation
{
	enum class eRequest : std::uint8_t
	{
		None,
		Help,
		Version,
	};

	// --help or --version anywhere on the command line (the first of the two wins): the program then
	// answers it and does nothing else, whatever the rest of the line says
	eRequest Find(const char* i_commandLine);

	// Prints the help or the version to standard output, before any window, log or file exists;
	// returns the exit code (0, or 1 when standard output couldn't take the text)
	std::int32_t Answer(eRequest i_request);
}

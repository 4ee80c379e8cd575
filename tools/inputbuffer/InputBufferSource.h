#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The readable source of an input buffer file, one statement a line:
//   capacity <1..255>
//   duplicates yes|no
//   input <Name> window <seconds> priority <-32768..32767>
// Inputs are numbered in the order of their lines. '#' starts a comment; blank lines are ignored.
namespace quellon::InputBufferTool
{
	struct sSourceInput
	{
		std::string name;
		float bufferWindow = 0.0f;
		std::int16_t priority = 0;
	};

	struct sSource
	{
		std::uint8_t capacity = 0;
		bool areDuplicatesAllowed = false;
		std::vector<sSourceInput> inputs;
	};

	// False with a message naming the line when the text is not a complete, valid source
	bool ParseSource(const std::string& i_text, sSource& o_source, std::string& o_errorMessage);
	// The file's bytes: header, records, then the names, each ended by a 0 byte
	std::vector<std::uint8_t> BuildFile(const sSource& i_source);
}

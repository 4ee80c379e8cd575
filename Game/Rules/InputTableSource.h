#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The readable source of an input buffer file, one statement a line:
//   capacity <1..255>
//   duplicates yes|no
//   input <Name> window <seconds> priority <-32768..32767>
// Inputs are numbered in the order of their lines. '#' starts a comment; blank lines are ignored.
// The input buffer tool writes files from it, and recorded sessions hold their tables in it.
namespace quellon
{
	class cInputBuffer;
}

namespace quellon::InputTableSource
{
	struct sSourceInput
	{
		std::string name;
		float bufferWindow = 0.0f;
		std::int16_t priority = 0;

		bool operator==(const sSourceInput&) const = default;
	};

	struct sSource
	{
		std::uint8_t capacity = 0;
		bool areDuplicatesAllowed = false;
		std::vector<sSourceInput> inputs;

		bool operator==(const sSource&) const = default;
	};

	// Reads a source one line at a time, for a source that is part of a larger text
	class cSourceParser
	{
	public:
		// False with a message (without a line number) when the line is no valid statement
		bool ParseLine(std::string_view i_line, std::string& o_errorMessage);
		// False with a message when what was read is not a complete source; starts over either way
		bool Finish(sSource& o_source, std::string& o_errorMessage);

	private:
		sSource source;
		std::size_t nameAreaSize = 0;
		bool hasCapacity = false;
		bool hasDuplicates = false;
	};

	// False with a message naming the line when the text is not a complete, valid source
	bool ParseSource(const std::string& i_text, sSource& o_source, std::string& o_errorMessage);
	// The file's bytes: header, records, then the names, each ended by a 0 byte
	std::vector<std::uint8_t> BuildFile(const sSource& i_source);
	// The source text, one statement a line, each ended by "\n"; every window is written in the
	// fewest digits that read back to the same float
	std::string PrintSource(const sSource& i_source);
	// A window in the fewest digits that read back to the same float
	void AppendSeconds(std::string& io_text, float i_seconds);
	// The source of a table as the loader read it
	sSource GetSource(const cInputBuffer& i_table);
	// The table of a source, through the loader's own checks; i_name names it in the loader's messages
	cResultCode LoadTable(const sSource& i_source, const char* i_name, cInputBuffer& o_table);
}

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
// Inputs are numbered in the order of their lines. '#' starts a comment that runs to the line's end;
// blank lines, and blanks at the ends of lines, are ignored; a UTF-8 byte-order mark is skipped. A
// name has no control bytes (below 0x20, 0x7F), no blanks and no '#'.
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

	// The line without its comment, its CR and its trailing blanks
	std::string_view StripComment(std::string_view i_line);
	// The words of a line, split at blanks (spaces and tabs)
	std::vector<std::string_view> SplitWords(std::string_view i_line);
	std::string_view SkipByteOrderMark(std::string_view i_text);
	// False with a message (the name shown with its control bytes escaped) for a name that the
	// text can't hold
	bool IsValidName(std::string_view i_name, std::string& o_why);
	// False with a message when the text form can't hold the table (a name that IsValidName refuses,
	// a window that is no finite number), which a binary file can
	bool CanHold(const sSource& i_source, std::string& o_why);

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

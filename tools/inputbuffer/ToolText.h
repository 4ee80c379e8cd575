#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Text that the tool prints or writes, made safe for where it goes
namespace quellon::ToolText
{
	// Text that the tool made itself, as it is. A failed write to standard output is kept for
	// FinishOutput (standard error has nowhere left to report to).
	void PrintText(std::FILE* i_stream, std::string_view i_text);
	// A line of text from a file or the game, safe for a terminal, written as PrintText writes
	void PrintLine(std::FILE* i_stream, std::string_view i_line);
	// Each line of i_lines (ended by "\n" or by the text's end) as PrintLine prints it
	void PrintLines(std::FILE* i_stream, const std::string& i_lines);
	// Sends what standard output holds on its way now, so that a run cut short later keeps it
	void FlushOutput();
	// True once anything written to standard output was lost: a command stops its work then
	bool HasOutputFailed();
	// At the end of a command: flushes standard output; false, with a sentence on standard error,
	// when anything written to it was lost (a full disk, /dev/full, the file size limit)
	bool FinishOutput();
	// A CSV field: control bytes escaped, and quoted (quotes doubled) when it holds a comma or a quote
	std::string CsvField(std::string_view i_text);
	// Text for an XML document: control bytes and bytes that are no valid UTF-8 escaped (\xNN),
	// then the markup characters as entities
	std::string XmlText(std::string_view i_text);
}

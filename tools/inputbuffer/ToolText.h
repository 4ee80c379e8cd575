#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Text that the tool prints or writes, made safe for where it goes
namespace quellon::ToolText
{
	// A line of text from a file or the game, safe for a terminal
	void PrintLine(std::FILE* i_stream, std::string_view i_line);
	// Each line of i_lines (ended by "\n" or by the text's end) as PrintLine prints it
	void PrintLines(std::FILE* i_stream, const std::string& i_lines);
	// A CSV field: control bytes escaped, and quoted (quotes doubled) when it holds a comma or a quote
	std::string CsvField(std::string_view i_text);
	// Text for an XML document: control bytes and bytes that are no valid UTF-8 escaped (\xNN),
	// then the markup characters as entities
	std::string XmlText(std::string_view i_text);
}

// print, write and check: the input table's files, with the game's own loader and source

#include "Engine/Foundation/FileReplacement.h"
#include "Engine/Foundation/Text.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/cInputBuffer.h"
#include "tools/inputbuffer/LogLines.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quellon::ToolCommands
{
	namespace
	{
		// Collects what is logged while the table loads and appends it to o_logLines, a line break
		// after each line, whether the load succeeds or fails.
		cResultCode LoadWithLogLines(cInputBuffer& o_table, const char* i_path, std::string& o_logLines)
		{
			cLogLines logLines;
			const cResultCode result = o_table.Load(i_path);
			for (const auto& line : logLines.GetLines())
			{
				o_logLines += line + "\n";
			}
			return result;
		}

		int CheckFile(const char* i_path)
		{
			cInputBuffer table;
			std::string logLines;
			const cResultCode result = LoadWithLogLines(table, i_path, logLines);
			// Printed before the result is looked at, so that lines logged for a valid file show
			// too; for a refused one they are the only output beside the exit code.
			ToolText::PrintLines(stdout, logLines);
			if (result.IsSuccess())
			{
				ToolText::PrintText(stdout, Text::EscapeControlBytes(i_path) + " is a valid input buffer file with " + std::to_string(table.GetInputCount()) + " inputs\n");
				return 0;
			}
			return 1;
		}

		int PrintFile(const char* i_path)
		{
			cInputBuffer table;
			std::string logLines;
			const cResultCode result = LoadWithLogLines(table, i_path, logLines);
			ToolText::PrintLines(stdout, logLines);
			if (result.IsFailure())
			{
				return 1;
			}
			char heading[64];
			// The widths here must match those of the rows below: 6, 20 and 10 characters, with a
			// space after each.
			std::snprintf(heading, sizeof(heading), "%-6s %-20s %-10s %s\n", "index", "name", "window", "priority");
			ToolText::PrintText(stdout, "capacity " + std::to_string(table.GetBufferCapacity()) + "\nduplicates " + (table.AreDuplicatesAllowed() ? "yes" : "no")
				+ "\n" + heading);
			for (std::size_t i = 0; i < table.GetInputCount(); ++i)
			{
				const auto input = static_cast<std::uint8_t>(i);
				const sInputDefinition& definition = table.GetInputDefinition(input);
				// The name goes in whole, however long: only the columns around it are formatted
				char columns[64];
				std::snprintf(columns, sizeof(columns), "%-6zu ", i);
				std::string name = Text::EscapeControlBytes(table.GetInputName(input));
				// Pads to the name column but never cuts: a name of 5 bytes gets 15 spaces, while
				// one of 25 stays whole and pushes the rest of its row 5 places right. The length
				// is that of the escaped name.
				name.resize(std::max<std::size_t>(name.size(), 20), ' ');
				char rest[64];
				std::snprintf(rest, sizeof(rest), " %-10g %d\n", static_cast<double>(definition.bufferWindow), static_cast<int>(definition.priority));
				ToolText::PrintText(stdout, columns + name + rest);
			}
			return 0;
		}

		int WriteFile(const char* i_sourcePath, const char* i_filePath)
		{
			// Binary, so that the parser gets the bytes as they are on disk, with no line ends
			// translated.
			std::ifstream sourceFile(i_sourcePath, std::ios::binary);
			if (!sourceFile)
			{
				std::fprintf(stderr, "The source %s couldn't be opened\n", i_sourcePath);
				return 1;
			}
			// The braces matter: with parentheses this line would declare a function. An empty
			// source gives an empty text, which is left to the parser to judge.
			const std::string text{ std::istreambuf_iterator<char>(sourceFile), std::istreambuf_iterator<char>() };
			InputTableSource::sSource source;
			std::string errorMessage;
			// Parsed in full before the output is touched, so a source with an error leaves the
			// existing file as it was.
			if (!InputTableSource::ParseSource(text, source, errorMessage))
			{
				std::fprintf(stderr, "%s: %s\n", i_sourcePath, errorMessage.c_str());
				return 1;
			}
			const std::vector<std::uint8_t> bytes = InputTableSource::BuildFile(source);
			// Replaced whole: the output is often a link into an installation, and a table that the game
			// is about to load must never be half written
			if (Files::ReplaceWholeFile(i_filePath, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &errorMessage).IsFailure())
			{
				std::fprintf(stderr, "The file %s couldn't be written: %s\n", i_filePath, errorMessage.c_str());
				return 1;
			}
			return 0;
		}
	}

	// The operand is used without a look at the count, so the caller must have made sure that
	// there is one.
	int Print(const sToolCommand&, const std::span<char* const> i_operands)
	{
		return PrintFile(i_operands[0]);
	}

	// Needs two operands, in this order: the source to read, then the binary file to replace.
	int Write(const sToolCommand&, const std::span<char* const> i_operands)
	{
		return WriteFile(i_operands[0], i_operands[1]);
	}

	// The exit code carries the verdict: 0 for a table that loads, 1 for one that doesn't.
	int Check(const sToolCommand&, const std::span<char* const> i_operands)
	{
		return CheckFile(i_operands[0]);
	}
}

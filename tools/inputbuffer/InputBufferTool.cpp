// quellon-inputbuffer: prints, writes and checks input buffer files
//   print <file>                 the table as the game loads it
//   write <source.txt> <file>    builds a file from its readable source
//   check <file>                 loads it as the game does and prints the log lines; exit 0 or 1
//   replay <session> [--expect <transcript>] [--partial] [--table <file>]
//                                plays a recorded session on the game's rules and prints their
//                                lines, or compares them with an expected transcript; exit 0 or 1;
//                                --partial plays a cut-off session up to its last whole event;
//                                --table <file> plays it with that binary table in place of its start table
//   replay-all <folder> [--table <file>]
//                                replays every NAME.session of the folder against NAME.transcript
//                                beside it; a line per session, then "N passed, M failed"; exit 0 or 1
//   presses <session> [--partial] [--table <file>]
//                                CSV of every press of an input of the table and how it left the buffer
//   timeline <session> <out.svg> [--partial] [--table <file>] [--from <step>] [--to <step>]
//                                an SVG picture of the session: the presses in lanes, the modes above
// Whatever comes from a file is printed with its control bytes escaped (\xNN).

#include "Engine/Foundation/FileReplacement.h"
#include "Engine/Foundation/Text.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/cInputBuffer.h"
#include "tools/inputbuffer/LogLines.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolInformation.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	using namespace quellon;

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

	int Check(const char* i_path)
	{
		cInputBuffer table;
		std::string logLines;
		const cResultCode result = LoadWithLogLines(table, i_path, logLines);
		ToolText::PrintLines(stdout, logLines);
		if (result.IsSuccess())
		{
			ToolText::PrintText(stdout, Text::EscapeControlBytes(i_path) + " is a valid input buffer file with " + std::to_string(table.GetInputCount()) + " inputs\n");
			return 0;
		}
		return 1;
	}

	int Print(const char* i_path)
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
			name.resize(std::max<std::size_t>(name.size(), 20), ' ');
			char rest[64];
			std::snprintf(rest, sizeof(rest), " %-10g %d\n", static_cast<double>(definition.bufferWindow), static_cast<int>(definition.priority));
			ToolText::PrintText(stdout, columns + name + rest);
		}
		return 0;
	}

	int Write(const char* i_sourcePath, const char* i_filePath)
	{
		std::ifstream sourceFile(i_sourcePath, std::ios::binary);
		if (!sourceFile)
		{
			std::fprintf(stderr, "The source %s couldn't be opened\n", i_sourcePath);
			return 1;
		}
		const std::string text{ std::istreambuf_iterator<char>(sourceFile), std::istreambuf_iterator<char>() };
		InputTableSource::sSource source;
		std::string errorMessage;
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

	int Usage()
	{
		std::fputs("usage: quellon-inputbuffer print <file>\n"
			"       quellon-inputbuffer write <source.txt> <file>\n"
			"       quellon-inputbuffer check <file>\n"
			"       quellon-inputbuffer replay <session> [--expect <transcript>] [--partial] [--table <file>]\n"
			"       quellon-inputbuffer replay-all <folder> [--table <file>]\n"
			"       quellon-inputbuffer presses <session> [--partial] [--table <file>]\n"
			"       quellon-inputbuffer timeline <session> <out.svg> [--partial] [--table <file>] [--from <step>] [--to <step>]\n", stderr);
		return 2;
	}

	// A command's own exit code, or the usage for arguments that it doesn't take
	int OrUsage(const int i_exitCode)
	{
		return (i_exitCode == ToolCommands::UsageError) ? Usage() : i_exitCode;
	}

	int RunCommand(const int i_argumentCount, char** i_arguments)
	{
		if (i_argumentCount < 2)
		{
			return Usage();
		}
		const std::string command = i_arguments[1];
		const int operandCount = i_argumentCount - 2;
		const auto wrongCount = [&](const char* i_operands) {
			return OrUsage(ToolCommands::ReportUsageError(command + " takes " + i_operands + " (" + std::to_string(operandCount) + " given)"));
		};
		if (command == "print" || command == "check")
		{
			if (operandCount != 1)
			{
				return wrongCount("one file");
			}
			return (command == "print") ? Print(i_arguments[2]) : Check(i_arguments[2]);
		}
		if (command == "write")
		{
			return (operandCount == 2) ? Write(i_arguments[2], i_arguments[3]) : wrongCount("a source and a file");
		}
		const std::span<char* const> commandArguments(i_arguments + 2, static_cast<std::size_t>(operandCount));
		if (command == "replay")
		{
			return OrUsage(ToolCommands::Replay(commandArguments));
		}
		if (command == "replay-all")
		{
			return OrUsage(ToolCommands::ReplayAll(commandArguments));
		}
		if (command == "presses")
		{
			return OrUsage(ToolCommands::Presses(commandArguments));
		}
		if (command == "timeline")
		{
			return OrUsage(ToolCommands::Timeline(commandArguments));
		}
		return OrUsage(ToolCommands::ReportUsageError("unknown command \"" + Text::EscapeControlBytes(command) + "\""));
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	if (const int answered = quellon::InputBufferTool::AnswerHelpOrVersion(i_argumentCount, i_arguments); answered >= 0)
	{
		return answered;
	}
#ifdef SIGXFSZ
	// Past the file size limit a write fails and the command says so, instead of the signal ending
	// it silently with the output cut
	static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
	const int exitCode = RunCommand(i_argumentCount, i_arguments);
	// A command that lost its output has failed, whatever it found
	return quellon::ToolText::FinishOutput() ? exitCode : 1;
}

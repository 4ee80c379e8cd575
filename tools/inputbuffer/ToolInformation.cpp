/*
 * Answers a request for help or for the version by printing to standard output and giving the exit
 * code. The help is put together on demand from the command and option tables, with fixed text for
 * the limits and the exit statuses; the version is one line. A result of -1 means that nothing was
 * printed and the command line is still to be handled.
 */
#include "tools/inputbuffer/ToolInformation.h"

#include "tools/inputbuffer/ToolCommandTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
	using namespace quellon;

	// Written for a terminal of 80 columns; the commands and their options come from their tables
	std::string MakeHelp()
	{
		std::string help;
		for (const auto& command : GetToolCommands())
		{
			// Both prefixes are seven characters wide, so the commands line up. The short synopsis
			// leaves shared options to the list further down.
			help += (help.empty() ? "Usage: " : "       ") + std::string("quellon-inputbuffer ") + ToolCommandText::MakeSynopsis(command, true) + "\n";
		}
		help += "       quellon-inputbuffer --help | --version\n"
				"\n"
				"Prints, writes and checks the input table files of quellon with the game's own\n"
				"loader, and replays recorded sessions with the game's own buffering rules.\n"
				"\n"
				"Commands:\n";
		for (const auto& command : GetToolCommands())
		{
			help += ToolCommandText::MakeHelpEntry(std::string(command.name) + " " + command.operands, command.summary);
		}
		help += "\nOptions:\n";
		for (const auto& option : ToolOptions)
		{
			// Skips the row of None, and --expect, which replay's summary explains.
			if (option.help != nullptr)
			{
				help += ToolCommandText::MakeHelpEntry(std::string(option.name) + (option.value != nullptr ? std::string(" ") + option.value : ""), option.help);
			}
		}
		help += ToolCommandText::MakeHelpEntry("--help", "print this help and end");
		help += ToolCommandText::MakeHelpEntry("--version", "print the version and end");
		help += "\n"
				"Limits: a table file is at most 256 KiB; a session file at most 16 MiB and\n"
				"100000000 steps, and its Enter keys may list at most 4 GiB of press history.\n"
				"\n"
				"The tool writes no quellon.log and needs no temporary folder. It holds one\n"
				"line of a transcript at a time, so a transcript of any size is printed and\n"
				"compared. Exit status: 0 on success; 1 when a file can't be read or written,\n"
				"is not valid, or a transcript differs, and whenever its output can't be\n"
				"written whole (a full disk, the file size limit), with a line that says so;\n"
				"2 for a command line that is not one of the above, with what was wrong and\n"
				"the usage. More in quellon-inputbuffer(1).\n";
		return help;
	}
}

int quellon::InputBufferTool::AnswerHelpOrVersion(const int i_argumentCount, char** const i_arguments)
{
	// Starts at 1, past the program's name. The scan doesn't tell operands from options, so a file
	// can't be given as plain "--help".
	for (int i = 1; i < i_argumentCount; ++i)
	{
		const std::string_view argument = i_arguments[i];
		if ((argument != "--help") && (argument != "--version"))
		{
			continue;
		}
		const bool isHelp = (argument == "--help");
		const int printed = isHelp ? std::fputs(MakeHelp().c_str(), stdout) : std::printf("quellon-inputbuffer %s\n", QUELLON_VERSION);
		// Standard output may be buffered, so a full disk can show up at the flush even when the
		// print succeeded.
		if ((printed < 0) || (std::fflush(stdout) != 0))
		{
			std::fprintf(stderr, "quellon-inputbuffer: the %s couldn't be written to standard output: %s\n", isHelp ? "help" : "version",
				std::strerror(errno));
			return 1;
		}
		return 0;
	}
	return -1;
}

/*
 * Keeps one constant row per command of the tool and derives the texts about commands from those
 * rows. A caller finds a row by name to reach its handler, or walks the rows in table order. The
 * text functions read a row's operands and options and look up an option's spelling in
 * ToolOptions, so a new row shows up in the usage and the lists by itself. Nothing here changes
 * state, so the functions may be called in any order.
 */
#include "tools/inputbuffer/ToolCommandTable.h"

#include "tools/inputbuffer/ToolCommands.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace quellon
{
	namespace
	{
		// The help is written for a terminal of 80 columns
		constexpr sToolCommand s_commands[] = {
			{ "print", "FILE", "one file", {}, "print the table as the game loads it", ToolCommands::Print },
			{ "write", "SOURCE.txt FILE", "a source and a file", {}, "build the binary table FILE from its readable source", ToolCommands::Write },
			{ "check", "FILE", "one file", {}, "load FILE as the game does and print the game's messages", ToolCommands::Check },
			{ "replay", "SESSION", "one session", { eToolOption::Expect, eToolOption::Partial, eToolOption::Table },
				"play the session on the game's rules and print their lines,\n"
				"the transcript; with --expect TRANSCRIPT, compare them with\n"
				"that file (a pipe too) a line at a time and print the first\n"
				"line that differs; blank lines after its last are ignored",
				ToolCommands::Replay },
			{ "replay-all", "FOLDER", "one folder", { eToolOption::Table },
				"replay every NAME.session in FOLDER against NAME.transcript\n"
				"beside it: a line each as it is judged, then \"N passed,\n"
				"M failed\"; a transcript without its session, and a session\n"
				"that is no file (a folder, a link to nothing), fail",
				ToolCommands::ReplayAll },
			{ "presses", "SESSION", "one session", { eToolOption::Partial, eToolOption::Table },
				"print every press's fate as CSV: the input, the steps when\n"
				"it was pressed and when it ended, its fate and the detail",
				ToolCommands::Presses },
			{ "timeline", "SESSION OUT.svg", "a session and an SVG file", { eToolOption::Partial, eToolOption::Table, eToolOption::From, eToolOption::To },
				"draw the session as an SVG picture: a lane per input, a bar\n"
				"per press in the colour of its fate, a mark at each output;\n"
				"at most 16000 pixels of time wide",
				ToolCommands::Timeline },
		};

		// Counted from 0, which leaves 61 of the 80 columns for a line of a summary.
		constexpr std::size_t HelpTextColumn = 19;
	}

	std::span<const sToolCommand> GetToolCommands()
	{
		return s_commands;
	}

	const sToolCommand* FindToolCommand(const std::string_view i_name)
	{
		const auto command = std::find_if(std::begin(s_commands), std::end(s_commands), [&](const sToolCommand& i_command) { return i_name == i_command.name; });
		// The iterator of a plain array is a pointer, so a match is returned as it is; it points
		// into constant data that lasts as long as the program.
		return (command == std::end(s_commands)) ? nullptr : command;
	}

	namespace ToolCommandText
	{
		std::size_t CountOperands(const sToolCommand& i_command)
		{
			std::istringstream words(i_command.operands);
			std::size_t count = 0;
			for (std::string word; words >> word;)
			{
				++count;
			}
			return count;
		}

		bool TakesOption(const sToolCommand& i_command, const eToolOption i_option)
		{
			// Unused places among the four hold None, so without the first test a command with
			// fewer than four options would seem to take None.
			return (i_option != eToolOption::None) && (std::find(i_command.options.begin(), i_command.options.end(), i_option) != i_command.options.end());
		}

		std::string MakeSynopsis(const sToolCommand& i_command, const bool i_isShort)
		{
			std::string synopsis = std::string(i_command.name) + " " + i_command.operands;
			// --expect has no help text, so the short form still spells it out: "replay SESSION
			// [--expect TRANSCRIPT] [OPTIONS]". With a single foldable option, as in replay-all,
			// nothing is folded.
			const auto isFolded = [&](const eToolOption i_option) { return i_isShort && GetToolOption(i_option).help != nullptr; };
			const auto foldedCount = std::count_if(i_command.options.begin(), i_command.options.end(), isFolded);
			for (const eToolOption option : i_command.options)
			{
				if (option == eToolOption::None || (foldedCount > 1 && isFolded(option)))
				{
					continue;
				}
				const sToolOption& row = GetToolOption(option);
				synopsis += std::string(" [") + row.name + (row.value != nullptr ? std::string(" ") + row.value : "") + "]";
			}
			return synopsis + (foldedCount > 1 ? " [OPTIONS]" : "");
		}

		std::string ListCommandsTaking(const eToolOption i_option)
		{
			std::vector<const char*> names;
			for (const auto& command : s_commands)
			{
				if (TakesOption(command, i_option))
				{
					names.push_back(command.name);
				}
			}
			std::string list;
			for (std::size_t i = 0; i < names.size(); ++i)
			{
				// The test for the first name comes before the test for the last, so a lone name
				// gets no " and ". For --table the list is "replay, replay-all, presses and
				// timeline".
				list += (i == 0 ? "" : (i + 1 == names.size()) ? " and " : ", ") + std::string(names[i]);
			}
			return list;
		}

		std::string MakeUsage()
		{
			std::string usage;
			for (const auto& command : s_commands)
			{
				usage += (usage.empty() ? "usage: " : "       ") + std::string("quellon-inputbuffer ") + MakeSynopsis(command, false) + "\n";
			}
			return usage;
		}

		std::string MakeHelpEntry(const std::string_view i_tag, const std::string_view i_text)
		{
			std::string entry = "  " + std::string(i_tag);
			// The tag needs two blanks after it to share its line: "  presses SESSION" is 17
			// characters and just fits, "  replay-all FOLDER" is 19 and sends its text to the next
			// line.
			if (entry.size() + 2 <= HelpTextColumn)
			{
				entry.resize(HelpTextColumn, ' ');
			}
			else
			{
				entry += "\n" + std::string(HelpTextColumn, ' ');
			}
			for (const char character : i_text)
			{
				entry += character;
				if (character == '\n')
				{
					// The indent follows at once, so a text that ended in a newline would leave a
					// line of blanks.
					entry.append(HelpTextColumn, ' ');
				}
			}
			return entry + "\n";
		}
	}
}

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

// The tool's commands and their options, each written once: the dispatch, the usage, the help and
// the options' checks are made from these tables, and a test holds the manual page to them
namespace quellon
{
	enum class eToolOption : std::uint8_t
	{
		// Ends a command's list of options
		None,
		Table,
		Partial,
		Expect,
		From,
		To,
		// Not an option: how many there are
		Count,
	};

	struct sToolOption
	{
		eToolOption option;
		const char* name;
		// What follows it ("FILE"); null for a switch
		const char* value;
		// Its entry under the help's "Options:", a line for each of its terminal lines; null for an
		// option that its command's summary tells of
		const char* help;
		// Taken out of the arguments by its command itself, before the rest is parsed; to any other
		// command it is an unknown option
		bool isTakenByItsCommand;
	};

	// Indexed by the option; the help's "Options:" lists them in this order
	inline constexpr sToolOption ToolOptions[] = {
		{ eToolOption::None, "", nullptr, nullptr, false },
		{ eToolOption::Table, "--table", "FILE",
			"replay, presses, timeline, replay-all: play with the binary\n"
			"table FILE in place of the session's first table (its\n"
			"recorded reloads still apply)",
			false },
		{ eToolOption::Partial, "--partial", nullptr,
			"replay, presses, timeline: a session cut off by a crash or\n"
			"a full disk plays up to its last whole event",
			false },
		{ eToolOption::Expect, "--expect", "TRANSCRIPT", nullptr, false },
		{ eToolOption::From, "--from", "STEP", "timeline: draw from that step on (the first when left out)", true },
		{ eToolOption::To, "--to", "STEP", "timeline: draw up to that step (the last when left out)", true },
	};

	namespace ToolOptionTable
	{
		constexpr bool HasEveryOptionInOrder()
		{
			if (std::size(ToolOptions) != static_cast<std::size_t>(eToolOption::Count))
			{
				return false;
			}
			for (std::size_t i = 0; i < std::size(ToolOptions); ++i)
			{
				if (ToolOptions[i].option != static_cast<eToolOption>(i))
				{
					return false;
				}
			}
			return true;
		}
	}
	static_assert(ToolOptionTable::HasEveryOptionInOrder(), "ToolOptions needs a row for each option, in the enum's order");

	constexpr const sToolOption& GetToolOption(const eToolOption i_option) { return ToolOptions[static_cast<std::size_t>(i_option)]; }

	struct sToolCommand;
	// Takes the arguments after the command's name and returns the program's exit code, or
	// ToolCommands::UsageError once it has said what was wrong with them
	using tToolCommandHandler = int (*)(const sToolCommand& i_command, std::span<char* const> i_arguments);

	struct sToolCommand
	{
		const char* name;
		// As the usage and the help write them, a word each
		const char* operands;
		// As a wrong count of them is told: "presses takes one session (2 given)"
		const char* operandsInWords;
		// In the order that the usage writes them, None after the last. A command without options
		// takes every argument as an operand, as it is, so a file may be named like an option.
		std::array<eToolOption, 4> options;
		// Its entry under the help's "Commands:", a line for each of its terminal lines
		const char* summary;
		tToolCommandHandler handler;
	};

	// In the order of the usage and the help
	std::span<const sToolCommand> GetToolCommands();
	// Null for a name that is no command
	const sToolCommand* FindToolCommand(std::string_view i_name);

	namespace ToolCommandText
	{
		// The operands' count, from the command's operands
		std::size_t CountOperands(const sToolCommand& i_command);
		bool TakesOption(const sToolCommand& i_command, eToolOption i_option);
		// "replay SESSION [--expect TRANSCRIPT] [--partial] [--table FILE]"; the short form folds the
		// options that the help's "Options:" lists into "[OPTIONS]" when the command takes more than one
		std::string MakeSynopsis(const sToolCommand& i_command, bool i_isShort);
		// "replay, presses and timeline"
		std::string ListCommandsTaking(eToolOption i_option);
		// The usage that follows a wrong command line, a line per command
		std::string MakeUsage();
		// An entry of the help's lists: the tag, then its text from the 20th column, on the tag's
		// line when there is room
		std::string MakeHelpEntry(std::string_view i_tag, std::string_view i_text);
	}
}

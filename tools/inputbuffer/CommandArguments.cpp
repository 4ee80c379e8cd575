/*
 * Sorts a command's arguments into operands and options in one pass, checking each option against
 * the ToolOptions table and then against the command. The first fault ends the parse with its text
 * in o_error, which a caller can hand to ReportUsageError to print and turn into the usage exit
 * code. Operands are counted last, so a faulty option is reported ahead of a wrong count.
 */
#include "tools/inputbuffer/CommandArguments.h"

#include "Engine/Foundation/Text.h"
#include "tools/inputbuffer/ToolCommands.h"

#include <cstdio>
#include <string_view>

namespace quellon
{
	bool ParseCommandArguments(const sToolCommand& i_command, const std::span<char* const> i_arguments, sCommandArguments& o_arguments, std::string& o_error)
	{
		o_arguments = sCommandArguments{};
		std::array<bool, static_cast<std::size_t>(eToolOption::Count)> isGiven{};
		for (std::size_t i = 0; i < i_arguments.size(); ++i)
		{
			const std::string_view argument = i_arguments[i];
			if (!argument.starts_with("--"))
			{
				// The pointer is kept, not a copy, so the argument array's strings must outlive
				// o_arguments.
				o_arguments.operands.push_back(i_arguments[i]);
				continue;
			}
			const sToolOption* option = nullptr;
			for (const auto& known : ToolOptions)
			{
				// Keeps an earlier match while the loop runs on through the later rows. An option
				// marked isTakenByItsCommand ends up as unknown here.
				option = (known.option != eToolOption::None && !known.isTakenByItsCommand && argument == known.name) ? &known : option;
			}
			if (option == nullptr)
			{
				o_error = "unknown option \"" + Text::EscapeControlBytes(argument) + "\"";
				return false;
			}
			if (!ToolCommandText::TakesOption(i_command, option->option))
			{
				o_error = std::string(option->name) + " goes only with " + ToolCommandText::ListCommandsTaking(option->option);
				return false;
			}
			bool& isOptionGiven = isGiven[static_cast<std::size_t>(option->option)];
			if (isOptionGiven)
			{
				o_error = std::string(option->name) + " is given twice";
				return false;
			}
			isOptionGiven = true;
			// An option without a value is a flag, and any such option sets isPartialAllowed.
			if (option->value == nullptr)
			{
				o_arguments.isPartialAllowed = true;
				continue;
			}
			// A following option is taken for a forgotten file, not for a file called "--partial"
			if (i + 1 >= i_arguments.size() || std::string_view(i_arguments[i + 1]).empty() || std::string_view(i_arguments[i + 1]).starts_with("--"))
			{
				o_error = std::string(option->name) + " needs a file";
				return false;
			}
			(option->option == eToolOption::Expect ? o_arguments.expectPath : o_arguments.tablePath) = i_arguments[++i];
		}
		if (o_arguments.operands.size() != ToolCommandText::CountOperands(i_command))
		{
			o_error = std::string(i_command.name) + " takes " + i_command.operandsInWords + " (" + std::to_string(o_arguments.operands.size()) + " given)";
			return false;
		}
		return true;
	}

	int ToolCommands::ReportUsageError(const std::string& i_what)
	{
		std::fprintf(stderr, "quellon-inputbuffer: %s\n", i_what.c_str());
		return UsageError;
	}
}

#include "tools/inputbuffer/CommandArguments.h"

#include "Engine/Foundation/Text.h"
#include "tools/inputbuffer/ToolCommands.h"

#include <cstdio>
#include <string_view>

namespace quellon
{
	namespace
	{
		struct sOption
		{
			const char* name;
			sCommandArguments::eOption flag;
			bool hasFile;
			// The commands that take it
			const char* commands;
		};
		constexpr sOption s_options[] = {
			{ "--expect", sCommandArguments::Expect, true, "replay" },
			{ "--partial", sCommandArguments::Partial, false, "replay, presses and timeline" },
			{ "--table", sCommandArguments::Table, true, "replay, replay-all, presses and timeline" },
		};
	}

	bool ParseCommandArguments(const char* const i_command, const std::span<char* const> i_arguments, const unsigned i_options, const std::size_t i_operandCount,
		const char* const i_operands, sCommandArguments& o_arguments, std::string& o_error)
	{
		o_arguments = sCommandArguments{};
		unsigned given = 0;
		for (std::size_t i = 0; i < i_arguments.size(); ++i)
		{
			const std::string_view argument = i_arguments[i];
			if (!argument.starts_with("--"))
			{
				o_arguments.operands.push_back(i_arguments[i]);
				continue;
			}
			const sOption* option = nullptr;
			for (const auto& known : s_options)
			{
				option = (argument == known.name) ? &known : option;
			}
			if (option == nullptr)
			{
				o_error = "unknown option \"" + Text::EscapeControlBytes(argument) + "\"";
				return false;
			}
			if ((i_options & option->flag) == 0)
			{
				o_error = std::string(option->name) + " goes only with " + option->commands;
				return false;
			}
			if ((given & option->flag) != 0)
			{
				o_error = std::string(option->name) + " is given twice";
				return false;
			}
			given |= option->flag;
			if (!option->hasFile)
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
			(option->flag == sCommandArguments::Expect ? o_arguments.expectPath : o_arguments.tablePath) = i_arguments[++i];
		}
		if (o_arguments.operands.size() != i_operandCount)
		{
			o_error = std::string(i_command) + " takes " + i_operands + " (" + std::to_string(o_arguments.operands.size()) + " given)";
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

/*
 * Sorts command-line arguments into the options the caller permits and plain operands, and
 * succeeds only with exactly the expected number of operands.
 */
#include "tools/inputbuffer/CommandArguments.h"

#include <string_view>

namespace quellon
{
	bool ParseCommandArguments(const std::span<char* const> i_arguments, const unsigned i_options, const std::size_t i_operandCount,
		sCommandArguments& o_arguments)
	{
		o_arguments = sCommandArguments{};
		for (std::size_t i = 0; i < i_arguments.size(); ++i)
		{
			const std::string_view argument = i_arguments[i];
			const bool hasValue = i + 1 < i_arguments.size();
			// An option that isn't permitted, is repeated or lacks its value matches no branch and
			// ends in the return false below. The value is taken as it stands, even if it begins
			// with two dashes.
			if (argument == "--expect" && (i_options & sCommandArguments::Expect) != 0 && o_arguments.expectPath == nullptr && hasValue)
			{
				o_arguments.expectPath = i_arguments[++i];
			}
			else if (argument == "--table" && (i_options & sCommandArguments::Table) != 0 && o_arguments.tablePath == nullptr && hasValue)
			{
				o_arguments.tablePath = i_arguments[++i];
			}
			else if (argument == "--partial" && (i_options & sCommandArguments::Partial) != 0 && !o_arguments.isPartialAllowed)
			{
				o_arguments.isPartialAllowed = true;
			}
			else if (!argument.starts_with("--"))
			{
				// A single dash still counts as an operand.
				o_arguments.operands.push_back(i_arguments[i]);
			}
			else
			{
				return false;
			}
		}
		return o_arguments.operands.size() == i_operandCount;
	}
}

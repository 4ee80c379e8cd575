#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quellon
{
	// A command's arguments: its operands and its options, in any order, each option at most once
	struct sCommandArguments
	{
		enum eOption : unsigned
		{
			Expect = 1,
			Partial = 2,
			Table = 4,
		};

		std::vector<const char*> operands;
		const char* expectPath = nullptr;
		const char* tablePath = nullptr;
		bool isPartialAllowed = false;
	};

	// False, with what was wrong in o_error, for an option that is unknown or not among i_options
	// (a mask of eOption), one given twice or without its file, or a count of operands other than
	// i_operandCount (i_operands says which, e.g. "one session")
	bool ParseCommandArguments(const char* i_command, std::span<char* const> i_arguments, unsigned i_options, std::size_t i_operandCount,
		const char* i_operands, sCommandArguments& o_arguments, std::string& o_error);
}

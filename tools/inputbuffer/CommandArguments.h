#pragma once

#include <cstddef>
#include <span>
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

	// False for an option that is not among i_options (a mask of eOption), one given twice or
	// without its value, or a count of operands other than i_operandCount
	bool ParseCommandArguments(std::span<char* const> i_arguments, unsigned i_options, std::size_t i_operandCount, sCommandArguments& o_arguments);
}

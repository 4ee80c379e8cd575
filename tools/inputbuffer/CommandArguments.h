#pragma once

#include "tools/inputbuffer/ToolCommandTable.h"

#include <span>
#include <string>
#include <vector>

namespace quellon
{
	// A command's arguments: its operands and its options, in any order, each option at most once
	struct sCommandArguments
	{
		std::vector<const char*> operands;
		const char* expectPath = nullptr;
		const char* tablePath = nullptr;
		bool isPartialAllowed = false;
	};

	// False, with what was wrong in o_error, for an option that is unknown or that the command
	// doesn't take, one given twice or without its file, or a count of operands other than the
	// command's. The options that a command takes out itself must be gone already.
	bool ParseCommandArguments(const sToolCommand& i_command, std::span<char* const> i_arguments, sCommandArguments& o_arguments, std::string& o_error);
}

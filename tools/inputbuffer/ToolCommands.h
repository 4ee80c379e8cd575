#pragma once

#include "tools/inputbuffer/ToolCommandTable.h"

#include <span>
#include <string>

// The tool's commands, as the table of commands (ToolCommandTable.cpp) names them: each takes the
// arguments after its name and returns the program's exit code, UsageError (with what was wrong
// said) for arguments that it doesn't take
namespace quellon::ToolCommands
{
	inline constexpr int UsageError = 2;
	// Says what was wrong with the command line (before the usage that follows it); UsageError
	int ReportUsageError(const std::string& i_what);

	// The input table's files: each takes its operands alone
	int Print(const sToolCommand& i_command, std::span<char* const> i_operands);
	int Write(const sToolCommand& i_command, std::span<char* const> i_operands);
	int Check(const sToolCommand& i_command, std::span<char* const> i_operands);
	// Sessions
	int Replay(const sToolCommand& i_command, std::span<char* const> i_arguments);
	int ReplayAll(const sToolCommand& i_command, std::span<char* const> i_arguments);
	int Presses(const sToolCommand& i_command, std::span<char* const> i_arguments);
	int Timeline(const sToolCommand& i_command, std::span<char* const> i_arguments);
}

#pragma once

#include <span>
#include <string>

// The tool's commands that play sessions; each takes the arguments after its name and returns the
// program's exit code, UsageError (with what was wrong said) for arguments that it doesn't take
namespace quellon::ToolCommands
{
	inline constexpr int UsageError = 2;
	// Says what was wrong with the command line (before the usage that follows it); UsageError
	int ReportUsageError(const std::string& i_what);

	// replay <session> [--expect <transcript>] [--partial] [--table <file>]
	int Replay(std::span<char* const> i_arguments);
	// replay-all <folder> [--table <file>]
	int ReplayAll(std::span<char* const> i_arguments);
	// presses <session> [--partial] [--table <file>]
	int Presses(std::span<char* const> i_arguments);
	// timeline <session> <out.svg> [--partial] [--table <file>] [--from <step>] [--to <step>]
	int Timeline(std::span<char* const> i_arguments);
}

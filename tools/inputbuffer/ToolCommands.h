#pragma once

#include <span>

// The tool's commands that play sessions; each takes the arguments after its name and returns the
// program's exit code, UsageError for arguments that it doesn't take
namespace quellon::ToolCommands
{
	inline constexpr int UsageError = 2;

	// replay <session> [--expect <transcript>] [--partial] [--table <file>]
	int Replay(std::span<char* const> i_arguments);
	// replay-all <folder> [--table <file>]
	int ReplayAll(std::span<char* const> i_arguments);
	// presses <session> [--partial] [--table <file>]
	int Presses(std::span<char* const> i_arguments);
	// timeline <session> <out.svg> [--partial] [--table <file>] [--from <step>] [--to <step>]
	int Timeline(std::span<char* const> i_arguments);
}

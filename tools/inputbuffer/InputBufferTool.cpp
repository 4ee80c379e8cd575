// quellon-inputbuffer: prints, writes and checks input buffer files, and replays and draws sessions;
// its commands are those of the table of commands (ToolCommandTable.cpp). Whatever comes from a
// file is printed with its control bytes escaped (\xNN).

#include "Engine/Foundation/Text.h"
#include "tools/inputbuffer/ToolCommandTable.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolInformation.h"
#include "tools/inputbuffer/ToolText.h"

#include <csignal>
#include <cstdio>
#include <span>
#include <string>

namespace
{
	using namespace quellon;

	int Usage()
	{
		std::fputs(ToolCommandText::MakeUsage().c_str(), stderr);
		return ToolCommands::UsageError;
	}

	// A command's own exit code, or the usage for arguments that it doesn't take
	int OrUsage(const int i_exitCode)
	{
		return (i_exitCode == ToolCommands::UsageError) ? Usage() : i_exitCode;
	}

	int RunCommand(const int i_argumentCount, char** i_arguments)
	{
		if (i_argumentCount < 2)
		{
			return Usage();
		}
		const std::string name = i_arguments[1];
		const sToolCommand* command = FindToolCommand(name);
		if (command == nullptr)
		{
			return OrUsage(ToolCommands::ReportUsageError("unknown command \"" + Text::EscapeControlBytes(name) + "\""));
		}
		const std::span<char* const> arguments(i_arguments + 2, static_cast<std::size_t>(i_argumentCount - 2));
		// A command without options has its arguments counted here; one with options parses them itself
		if (command->options[0] == eToolOption::None && arguments.size() != ToolCommandText::CountOperands(*command))
		{
			return OrUsage(ToolCommands::ReportUsageError(name + " takes " + command->operandsInWords + " (" + std::to_string(arguments.size()) + " given)"));
		}
		return OrUsage(command->handler(*command, arguments));
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	if (const int answered = quellon::InputBufferTool::AnswerHelpOrVersion(i_argumentCount, i_arguments); answered >= 0)
	{
		return answered;
	}
#ifdef SIGXFSZ
	// Past the file size limit a write fails and the command says so, instead of the signal ending
	// it silently with the output cut
	static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
	const int exitCode = RunCommand(i_argumentCount, i_arguments);
	// A command that lost its output has failed, whatever it found
	return quellon::ToolText::FinishOutput() ? exitCode : 1;
}

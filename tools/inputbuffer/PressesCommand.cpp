// presses: every press of a session and how it left the buffer, as CSV

#include "tools/inputbuffer/CommandArguments.h"
#include "tools/inputbuffer/SessionRun.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolText.h"

#include <cstdio>
#include <string>

namespace quellon::ToolCommands
{
	// Prints nothing to stdout until the whole session has run, so a session that fails leaves no
	// partial table there.
	int Presses(const sToolCommand& i_command, const std::span<char* const> i_arguments)
	{
		sCommandArguments arguments;
		if (std::string error; !ParseCommandArguments(i_command, i_arguments, arguments, error))
		{
			return ReportUsageError(error);
		}
		sSessionRun run;
		// No transcript sink is passed: the rows come from the presses that the run collects.
		if (!RunSession(arguments.operands[0], sSessionRunOptions{ arguments.tablePath, arguments.isPartialAllowed }, run))
		{
			return 1;
		}
		ToolText::PrintText(stdout, "input,pressed_at_step,ended_at_step,fate,detail\n");
		for (const auto& press : run.presses)
		{
			// A press without an end step leaves that field empty: one pressed at step 12 has
			// "12,," before its fate.
			ToolText::PrintText(stdout, ToolText::CsvField(press.input) + "," + std::to_string(press.pressedAtStep) + ","
				+ (press.endedAtStep ? std::to_string(*press.endedAtStep) : "") + "," + GetPressFateRow(press.fate).name + ","
				+ ToolText::CsvField(press.detail) + "\n");
		}
		return 0;
	}
}

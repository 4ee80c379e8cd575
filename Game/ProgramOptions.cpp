/*
 * Turns the command line into at most one session path, to record or to replay, plus the partial
 * flag. Read clears the members, parses into locals and moves them over only after the last check,
 * so each failure returns with the members empty and the reason logged.
 */
#include "Game/ProgramOptions.h"

#include "Engine/Platform/CommandLine.h"
#include "Engine/Foundation/Log.h"

quellon::cResultCode quellon::sProgramOptions::Read(const char* const i_commandLine)
{
	recordPath.clear();
	replayPath.clear();
	isPartialReplay = false;
	const auto arguments = CommandLine::Split(i_commandLine);
	std::string record, replay;
	bool isPartial = false;
	for (std::size_t i = 0; i < arguments.size(); ++i)
	{
		const std::string& option = arguments[i];
		if (option == "--partial")
		{
			if (isPartial)
			{
				Log::Error("The option --partial is given twice");
				return ResultCodes::Failure;
			}
			isPartial = true;
			continue;
		}
		const bool isRecord = (option == "--record");
		if (!isRecord && (option != "--replay"))
		{
			Log::Error("The command line has an unknown option \"%s\": the program takes --record FILE or --replay FILE [--partial]", option.c_str());
			return ResultCodes::Failure;
		}
		// A following option is taken for a forgotten name, not for a file called "--replay"
		if (((i + 1) >= arguments.size()) || arguments[i + 1].empty() || arguments[i + 1].starts_with("--"))
		{
			Log::Error("The option %s needs a file name after it", option.c_str());
			return ResultCodes::Failure;
		}
		// Checks both names, so a repeated --record is refused just like --record with --replay.
		if (!record.empty() || !replay.empty())
		{
			Log::Error("The command line may give only one of --record FILE and --replay FILE");
			return ResultCodes::Failure;
		}
		// Steps onto the file name, so the loop doesn't read it as the next option.
		++i;
		(isRecord ? record : replay) = arguments[i];
	}
	// Checked after the loop because --partial may stand before --replay as well as after it.
	if (isPartial && replay.empty())
	{
		Log::Error("The option --partial goes only with --replay FILE");
		return ResultCodes::Failure;
	}
	recordPath = std::move(record);
	replayPath = std::move(replay);
	isPartialReplay = isPartial;
	return ResultCodes::Success;
}

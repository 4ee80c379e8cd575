#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <functional>
#include <string>
#include <vector>

namespace quellon
{
	// Runs i_work with the game's log open, and gives the lines that it logged (without the log's own
	// opening and closing lines). The log is opened inside a scratch directory and the work is done
	// from the caller's, so the messages name paths as the user gave them and the user's own
	// quellon.log is left alone.
	cResultCode RunWithLogLines(const std::function<cResultCode()>& i_work, std::vector<std::string>& o_logLines);
}

#pragma once

#include <string_view>

namespace quellon
{
	// Whether a log line is one that the rules write, by the formats in cRules.h (RuleLineFormats):
	// what a press, a key or a step did (modes, presses waiting, outputs, throw-aways, ends and
	// landings, the histories, clears, expiry and the run mode, expired presses, the reloaded table).
	// A replay of a session gives exactly these lines of the recording, in order; the rest of the log
	// (start, frames, the teapot, errors) depends on the run.
	bool IsRuleLine(std::string_view i_line);
}

#pragma once

// What the game's log says in the end-to-end cases that press 2, J, K, L, and the rules' own lines
// of a whole log. Header-only, beside LogExpectations.h.
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	// What 2, J, K, L make the rules say, in order
	inline const std::vector<std::string> AttackThenDodgeLines = {
		"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
		"LightAttack waits for the attack to end (buffered: LightAttack)",
		"HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)",
		"LightAttack was pressed before the dodge and was thrown away",
		"HeavyAttack was pressed before the dodge and was thrown away",
		"Output: Dodge (a dodge cuts the attack short)",
	};

	// The lines that the rules write to a quellon.log: those between the game's start and end lines,
	// less the framework's, the teapot's, the session's, the ending's and the terminal echo's own
	inline std::vector<std::string> RuleLinesOfLog(const std::vector<std::string>& i_log)
	{
		std::vector<std::string> lines;
		bool isInRun = false;
		for (const auto& line : i_log)
		{
			if (line.starts_with("Pelko's QUELLON Game was "))
			{
				isInRun = line.starts_with("Pelko's QUELLON Game was initialized");
				continue;
			}
			bool isRuleLine = isInRun;
			for (const char* const start : { "The application was successfully initialized", "Teapot plays: ", "The session was recorded",
					 "The replay of", "The program was asked", "The terminal " })
			{
				isRuleLine = isRuleLine && !line.starts_with(start);
			}
			if (isRuleLine)
			{
				lines.push_back(line);
			}
		}
		return lines;
	}
}

/*
 * Tells the log lines of the rules from all others by comparing them with fixed pieces of text.
 * The pieces must match the wording of the log messages in the rules: a message reworded there is
 * no longer recognised here.
 */
#include "Game/Rules/RuleLines.h"

namespace quellon
{
	// "Output: " also covers the history line "Output:  ", whose second blank follows the matched
	// part.
	bool IsRuleLine(const std::string_view i_line)
	{
		// Every line that cRules writes starts or ends with one of these, or holds it after an input's name
		constexpr std::string_view starts[] = { "Mode: ", "Output: ", "The attack ended. Buffered: ", "Landed. Buffered: ", "Pressed: ",
			"Expiry is now ", "Run mode is now ", "Reloaded the input table: " };
		constexpr std::string_view wholeLines[] = { "Cleared", "The action ended and the buffer is empty, so the player is free" };
		// A name or a count stands before these and a list after them, so neither end of the line
		// is fixed.
		constexpr std::string_view inner[] = { " waits for the attack to end (buffered: ", " waits for the landing (buffered: ",
			" press(es) expired before they could be used (still buffered: " };
		constexpr std::string_view ends[] = { " was pressed before the dodge and was thrown away" };
		for (const auto start : starts)
		{
			if (i_line.starts_with(start))
			{
				return true;
			}
		}
		for (const auto whole : wholeLines)
		{
			if (i_line == whole)
			{
				return true;
			}
		}
		for (const auto part : inner)
		{
			if (i_line.find(part) != std::string_view::npos)
			{
				return true;
			}
		}
		for (const auto end : ends)
		{
			if (i_line.ends_with(end))
			{
				return true;
			}
		}
		return false;
	}
}

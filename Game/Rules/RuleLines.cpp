/*
 * Recognizes the log lines of the rules by matching a line against each format in
 * RuleLineFormats::All until one fits.
 */
#include "Game/Rules/RuleLines.h"

#include "Game/Rules/cRules.h"

namespace quellon
{
	namespace
	{
		// Whether i_line is what i_format writes: its literal parts in order, each conversion ("%s",
		// "%u") standing for any text
		bool IsWrittenBy(const std::string_view i_line, const std::string_view i_format)
		{
			std::size_t position = 0;
			bool isFirstPart = true;
			for (std::size_t start = 0;;)
			{
				const std::size_t conversion = i_format.find('%', start);
				const std::string_view part = i_format.substr(start, conversion - start);
				if (conversion == std::string_view::npos)
				{
					// The size check keeps the ending from overlapping text that earlier parts
					// have already matched.
					return isFirstPart ? (i_line == part) : ((i_line.size() >= position + part.size()) && i_line.ends_with(part));
				}
				if (isFirstPart)
				{
					if (!i_line.starts_with(part))
					{
						return false;
					}
					position = part.size();
				}
				else
				{
					// Taking the earliest match leaves the most text for the parts that follow.
					const std::size_t found = i_line.find(part, position);
					if (found == std::string_view::npos)
					{
						return false;
					}
					position = found + part.size();
				}
				isFirstPart = false;
				// Skips "%" and one letter, so a format may hold only two-character conversions;
				// "%llu" would leave "lu" as literal text.
				start = conversion + 2;
			}
		}
	}

	bool IsRuleLine(const std::string_view i_line)
	{
		for (const char* const format : RuleLineFormats::All)
		{
			if (IsWrittenBy(i_line, format))
			{
				return true;
			}
		}
		return false;
	}
}

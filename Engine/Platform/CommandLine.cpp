/*
 * Splits a command line into arguments by Windows' backslash and quote rules, and writes an
 * argument so that this splitting restores it. Quote mirrors Split: it doubles the backslashes
 * that Split would halve and leaves the others alone.
 */
#include "Engine/Platform/CommandLine.h"

#include <cstddef>

namespace
{
	bool IsWhiteSpace(const char i_character)
	{
		return (i_character == ' ') || (i_character == '\t') || (i_character == '\n') || (i_character == '\r');
	}
}

std::vector<std::string> quellon::CommandLine::Split(const char* const i_commandLine)
{
	std::vector<std::string> arguments;
	if (!i_commandLine)
	{
		return arguments;
	}
	const char* position = i_commandLine;
	while (true)
	{
		while (IsWhiteSpace(*position))
		{
			++position;
		}
		if (*position == '\0')
		{
			return arguments;
		}
		std::string argument;
		bool isQuoted = false;
		while ((*position != '\0') && (isQuoted || !IsWhiteSpace(*position)))
		{
			if (*position == '\\')
			{
				std::size_t backslashCount = 0;
				while (*position == '\\')
				{
					++backslashCount;
					++position;
				}
				if (*position == '"')
				{
					argument.append(backslashCount / 2, '\\');
					// Three backslashes and a quote give one backslash and a literal quote. After
					// two, the quote stays for the next pass, which toggles isQuoted.
					if ((backslashCount % 2) == 1)
					{
						argument += '"';
						++position;
					}
				}
				else
				{
					argument.append(backslashCount, '\\');
				}
			}
			else if (*position == '"')
			{
				isQuoted = !isQuoted;
				++position;
			}
			else
			{
				argument += *position;
				++position;
			}
		}
		// Reached with an empty argument too, so "" yields one; an unclosed quote runs to the end
		// of the line.
		arguments.push_back(std::move(argument));
	}
}

std::string quellon::CommandLine::Quote(const std::string& i_argument)
{
	// An empty argument would vanish without quotes. Backslashes alone need none, as no quote
	// follows them.
	if (!i_argument.empty() && (i_argument.find_first_of(" \t\n\r\"") == std::string::npos))
	{
		return i_argument;
	}
	std::string quoted = "\"";
	std::size_t backslashCount = 0;
	for (const char character : i_argument)
	{
		if (character == '\\')
		{
			++backslashCount;
			continue;
		}
		if (character == '"')
		{
			// The backslashes before a quote are doubled, and the quote itself escaped
			quoted.append((2 * backslashCount) + 1, '\\');
		}
		else
		{
			quoted.append(backslashCount, '\\');
		}
		backslashCount = 0;
		quoted += character;
	}
	// Before the closing quote, backslashes are doubled so that they don't escape it
	quoted.append(2 * backslashCount, '\\');
	quoted += '"';
	return quoted;
}

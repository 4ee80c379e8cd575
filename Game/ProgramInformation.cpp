/*
 * Answers --help and --version from the command line alone. Find picks the request, and Answer
 * builds the whole text before writing it once to standard output. The help is a fixed head and
 * tail around lines that DescribeKeys makes from the ControlKeys table, so a changed row there
 * changes the help without an edit here.
 */
#include "Game/ProgramInformation.h"

#include "Engine/Foundation/System.h"
#include "Engine/Platform/CommandLine.h"
#include "Engine/Platform/StandardOutput.h"
#include "Engine/Platform/Types.h"
#include "Game/Rules/ControlKeys.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace
{
	// Written for a terminal of 80 columns
	constexpr const char* s_helpBeforeKeys =
		"Usage: quellon [--record FILE | --replay FILE [--partial]]\n"
		"       quellon --help | --version\n"
		"\n"
		"Input buffering for a combat character, shown in real-time 3D: presses wait in\n"
		"a buffer while an attack or a jump is under way and come out by priority when\n"
		"it ends; quellon.log explains every step. The program reads settings.ini and\n"
		"data/ from its current folder and writes quellon.log there (the installed\n"
		"command runs it in ~/.local/share/quellon).\n"
		"\n"
		"Options:\n"
		"  --record FILE    write every key that acts and every reload of the table to\n"
		"                   the session FILE while you play\n"
		"  --replay FILE    play the session FILE on the board instead of the keyboard;\n"
		"                   the program ends by itself after its last step\n"
		"  --partial        with --replay: a session cut off (by a crash or a full disk)\n"
		"                   plays up to its last whole event\n"
		"  --help           print this help and end\n"
		"  --version        print the version and end\n"
		"\n"
		"Keys:\n";

	// After the keys of the table
	constexpr const char* s_helpAfterKeys =
		"  F5               reads data/InputBuffers/combat.inputbuffer again\n"
		"  Escape           ends the program (a replay too)\n"
		"\n"
		"Limits: a session file is at most 16 MiB and 100000000 steps, and its Enter\n"
		"keys may list at most 4 GiB of press history; a table file is at most 256 KiB.\n"
		"\n"
		"Exit status: 0 when the program ends (Escape, the close box, the end of a\n"
		"replay), 1 when it can't start (the reason is in quellon.log). More in\n"
		"quellon(6).\n";

	// The help's text of a key starts in this column and its lines end before column 80
	constexpr std::size_t s_keyTextColumn = 19;
	constexpr std::size_t s_lineWidth = 79;

	// One line per help line of the table (more when its text wraps): the keys' names, then their texts
	std::string DescribeKeys()
	{
		std::string keys;
		for (std::size_t line = 0;; ++line)
		{
			std::string names;
			std::string text;
			for (const auto& key : quellon::ControlKeys)
			{
				if (key.helpLine == line)
				{
					names += (names.empty() ? "" : ", ") + std::string(key.name);
					text += (text.empty() ? "" : ", ") + std::string(key.helpText);
				}
			}
			if (names.empty())
			{
				return keys;
			}
			std::string row = "  " + names;
			// Pads the names to the text column: "  1, 2, 3" is 9 characters and gets 10 spaces.
			// The same call would cut a longer row, so the joined names must stay within 17
			// characters.
			row.resize(s_keyTextColumn, ' ');
			// Wrapped between words
			bool isFirstWord = true;
			for (std::size_t start = 0; start < text.size();)
			{
				// The last word has no space after it: find gives npos, and the minimum turns that
				// into the text's end.
				const std::size_t end = std::min(text.find(' ', start), text.size());
				const std::string_view word = std::string_view(text).substr(start, end - start);
				// The 1 is the space before the word. In the Enter key's text, "comes" brings the
				// row to exactly 79 and stays; "out;" would make it 84 and starts a new row. A
				// row's first word is placed whatever its length, so no row is left without text.
				if (!isFirstWord && (row.size() + 1 + word.size() > s_lineWidth))
				{
					keys += row + "\n";
					row.assign(s_keyTextColumn, ' ');
					isFirstWord = true;
				}
				row += (isFirstWord ? "" : " ");
				row += word;
				isFirstWord = false;
				start = end + 1;
			}
			keys += row + "\n";
		}
	}
}

// Compares whole arguments without regard to their place, so "--record --help" asks for the help,
// not for a session file of that name.
quellon::ProgramInformation::eRequest quellon::ProgramInformation::Find(const char* const i_commandLine)
{
	for (const auto& argument : CommandLine::Split(i_commandLine))
	{
		if (argument == "--help")
		{
			return eRequest::Help;
		}
		if (argument == "--version")
		{
			return eRequest::Version;
		}
	}
	return eRequest::None;
}

std::int32_t quellon::ProgramInformation::Answer(const eRequest i_request)
{
	// Any request but Help gets the version. QUELLON_VERSION has to be a string literal, as it is
	// joined to its neighbours at compile time.
	const std::string text = (i_request == eRequest::Help) ? std::string(s_helpBeforeKeys) + DescribeKeys() + s_helpAfterKeys : std::string("quellon " QUELLON_VERSION "\n");
	if (!Platform::WriteToStandardOutput(text))
	{
		// There is no log yet, and none is wanted for this: standard error is the only place left
		std::fprintf(stderr, "quellon: the %s couldn't be written to standard output: %s\n", (i_request == eRequest::Help) ? "help" : "version",
			System::GetLastErrorText(Platform::GetLastError()).c_str());
		return 1;
	}
	return 0;
}

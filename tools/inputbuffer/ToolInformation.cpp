#include "tools/inputbuffer/ToolInformation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace
{
	// Written for a terminal of 80 columns
	constexpr const char* s_help =
		"Usage: quellon-inputbuffer print FILE\n"
		"       quellon-inputbuffer write SOURCE.txt FILE\n"
		"       quellon-inputbuffer check FILE\n"
		"       quellon-inputbuffer replay SESSION [--expect TRANSCRIPT] [OPTIONS]\n"
		"       quellon-inputbuffer replay-all FOLDER [--table FILE]\n"
		"       quellon-inputbuffer presses SESSION [OPTIONS]\n"
		"       quellon-inputbuffer timeline SESSION OUT.svg [OPTIONS]\n"
		"       quellon-inputbuffer --help | --version\n"
		"\n"
		"Prints, writes and checks the input table files of quellon with the game's own\n"
		"loader, and replays recorded sessions with the game's own buffering rules.\n"
		"\n"
		"Commands:\n"
		"  print FILE       print the table as the game loads it\n"
		"  write SOURCE.txt FILE\n"
		"                   build the binary table FILE from its readable source\n"
		"  check FILE       load FILE as the game does and print the game's messages\n"
		"  replay SESSION   play the session on the game's rules and print their lines,\n"
		"                   the transcript; with --expect TRANSCRIPT, compare them with\n"
		"                   that file (a pipe too) a line at a time and print the first\n"
		"                   line that differs; blank lines after its last are ignored\n"
		"  replay-all FOLDER\n"
		"                   replay every NAME.session in FOLDER against NAME.transcript\n"
		"                   beside it: a line each as it is judged, then \"N passed,\n"
		"                   M failed\"; a transcript without its session, and a session\n"
		"                   that is no file (a folder, a link to nothing), fail\n"
		"  presses SESSION  print every press's fate as CSV: the input, the steps when\n"
		"                   it was pressed and when it ended, its fate and the detail\n"
		"  timeline SESSION OUT.svg\n"
		"                   draw the session as an SVG picture: a lane per input, a bar\n"
		"                   per press in the colour of its fate, a mark at each output;\n"
		"                   at most 16000 pixels of time wide\n"
		"\n"
		"Options:\n"
		"  --table FILE     replay, presses, timeline, replay-all: play with the binary\n"
		"                   table FILE in place of the session's first table (its\n"
		"                   recorded reloads still apply)\n"
		"  --partial        replay, presses, timeline: a session cut off by a crash or\n"
		"                   a full disk plays up to its last whole event\n"
		"  --from STEP      timeline: draw from that step on (the first when left out)\n"
		"  --to STEP        timeline: draw up to that step (the last when left out)\n"
		"  --help           print this help and end\n"
		"  --version        print the version and end\n"
		"\n"
		"Limits: a table file is at most 256 KiB; a session file at most 16 MiB and\n"
		"100000000 steps, and its Enter keys may list at most 4 GiB of press history.\n"
		"\n"
		"The tool writes no quellon.log and needs no temporary folder. It holds one\n"
		"line of a transcript at a time, so a transcript of any size is printed and\n"
		"compared. Exit status: 0 on success; 1 when a file can't be read or written,\n"
		"is not valid, or a transcript differs, and whenever its output can't be\n"
		"written whole (a full disk, the file size limit), with a line that says so;\n"
		"2 for a command line that is not one of the above, with what was wrong and\n"
		"the usage. More in quellon-inputbuffer(1).\n";
}

int quellon::InputBufferTool::AnswerHelpOrVersion(const int i_argumentCount, char** const i_arguments)
{
	for (int i = 1; i < i_argumentCount; ++i)
	{
		const std::string_view argument = i_arguments[i];
		if ((argument != "--help") && (argument != "--version"))
		{
			continue;
		}
		const bool isHelp = (argument == "--help");
		const int printed = isHelp ? std::fputs(s_help, stdout) : std::printf("quellon-inputbuffer %s\n", QUELLON_VERSION);
		if ((printed < 0) || (std::fflush(stdout) != 0))
		{
			std::fprintf(stderr, "quellon-inputbuffer: the %s couldn't be written to standard output: %s\n", isHelp ? "help" : "version",
				std::strerror(errno));
			return 1;
		}
		return 0;
	}
	return -1;
}

#pragma once

namespace quellon::InputBufferTool
{
	// --help or --version anywhere among the arguments (the first of the two wins): prints the help
	// or the version to standard output and returns the exit code (0, or 1 when standard output
	// couldn't take it); -1 when neither is asked for
	int AnswerHelpOrVersion(int i_argumentCount, char** i_arguments);
}

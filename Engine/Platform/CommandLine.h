#pragma once

#include <string>
#include <vector>

// The program gets its arguments as one line, as Windows gives them to WinMain; the Linux entry point
// joins its arguments into such a line, so both programs split the same text the same way
namespace quellon::CommandLine
{
	// Windows' rules: white space separates arguments except inside double quotes; 2n backslashes
	// before a quote give n backslashes and the quote opens or closes a quoted part, 2n + 1 give n
	// backslashes and a literal quote; other backslashes stay as they are
	std::vector<std::string> Split(const char* i_commandLine);

	// The argument written so that Split gives it back unchanged (quoted only where it has to be)
	std::string Quote(const std::string& i_argument);
}

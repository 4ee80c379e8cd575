// A process whose log is echoed to its standard output:
//   quellon_log_echo_helper N
// logs N lines of about 100 characters as fast as it can, then a line holding a name with control
// bytes in it, then "The burst is logged" (an error, so the file is flushed), then "Waiting for
// the test", waits for a byte (or the end) on standard input, logs "The test let it go" and ends
// with a clean-up of the log. Without a log file it logs the same lines and ends with 3.
#include "Engine/Foundation/Log.h"

#include <cstdlib>
#include <unistd.h>

int main(int i_argumentCount, char** i_arguments)
{
	if (i_argumentCount != 2)
	{
		return 2;
	}
	const long count = std::strtol(i_arguments[1], nullptr, 10);
	// The echo first, so that the file's first line reaches the terminal too
	if (quellon::Log::EchoToTerminal().IsFailure())
	{
		return 1;
	}
	const bool hasFile = quellon::Log::Initialize().IsSuccess();
	for (long i = 1; i <= count; ++i)
	{
		quellon::Log::Message("Line %ld of the burst, padded to about a hundred characters: ..........................", i);
	}
	// What a session shared with a title-setting sequence in an input's name would log
	quellon::Log::Message("Output: %s", "\x1b]0;owned\x07Light\x7f\x01");
	quellon::Log::Error("The burst is logged");
	quellon::Log::Message("Waiting for the test");
	char byte;
	static_cast<void>(read(STDIN_FILENO, &byte, 1));
	quellon::Log::Message("The test let it go");
	const bool isClosed = quellon::Log::CleanUp().IsSuccess();
	return !hasFile ? 3 : (isClosed ? 0 : 1);
}

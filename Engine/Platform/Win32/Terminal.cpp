// The standard output of a Windows program: a console, or a character device such as a terminal
// that Wine passes on from the system it runs on
#include "Engine/Platform/Terminal.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <cstdio>

struct quellon::Platform::sTerminal
{
	HANDLE handle = nullptr;
};

namespace
{
	quellon::Platform::sTerminal s_terminal;
}

quellon::Platform::tTerminal quellon::Platform::OpenStandardOutputTerminal()
{
	const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
	if ((output == nullptr) || (output == INVALID_HANDLE_VALUE))
	{
		return nullptr;
	}
	// A console answers GetConsoleMode; a disk file or a pipe is no character device
	DWORD mode = 0;
	if (!::GetConsoleMode(output, &mode) && (::GetFileType(output) != FILE_TYPE_CHAR))
	{
		::SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	s_terminal.handle = output;
	return &s_terminal;
}

const char* quellon::Platform::GetTerminalLineEnd()
{
	return "\r\n";
}

quellon::Platform::eTerminalWrite quellon::Platform::WriteToTerminal(const tTerminal i_terminal, const char* const i_text,
	const std::uint32_t i_size, std::uint32_t& o_written)
{
	// Console writes wait while the console is paused (a selection, Ctrl+S): only the echo's own
	// thread writes, so that waits no frame
	DWORD written = 0;
	if (!::WriteFile(i_terminal->handle, i_text, i_size, &written, nullptr))
	{
		o_written = 0;
		return eTerminalWrite::Failed;
	}
	o_written = written;
	if ((written == 0) && (i_size > 0))
	{
		// A write that waits and still takes nothing would only be tried again and again
		::SetLastError(ERROR_WRITE_FAULT);
		return eTerminalWrite::Failed;
	}
	return eTerminalWrite::Written;
}

bool quellon::Platform::WaitUntilTerminalTakesText(tTerminal, std::uint32_t)
{
	return true;
}

bool quellon::Platform::CanTerminalWritesWait(tTerminal)
{
	return true;
}

void quellon::Platform::WriteToStandardError(const std::string_view i_text)
{
	// A Windows console never stops a program for its writes
	static_cast<void>(std::fwrite(i_text.data(), 1, i_text.size(), stderr));
	static_cast<void>(std::fflush(stderr));
}

// The standard output of a Windows program: inherited when the program was started with one (a
// pipe, a file, the console of a console program's child), else the console of the program that
// started it
#include "Engine/Platform/StandardOutput.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <string>

namespace
{
	HANDLE FindStandardOutput()
	{
		const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
		if ((output != nullptr) && (output != INVALID_HANDLE_VALUE))
		{
			return output;
		}
		// A program of the windows subsystem started from a console gets no handles to it; the
		// shell doesn't wait for it, so the text can come after its next prompt
		if (!::AttachConsole(ATTACH_PARENT_PROCESS))
		{
			return nullptr;
		}
		const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			OPEN_EXISTING, 0, nullptr);
		return (console == INVALID_HANDLE_VALUE) ? nullptr : console;
	}
}

bool quellon::Platform::WriteToStandardOutput(const std::string_view i_text)
{
	const HANDLE output = FindStandardOutput();
	if (output == nullptr)
	{
		return true;
	}
	std::string text;
	text.reserve(i_text.size() + (i_text.size() / 16));
	for (const char character : i_text)
	{
		if (character == '\n')
		{
			text += '\r';
		}
		text += character;
	}
	std::size_t written = 0;
	while (written < text.size())
	{
		DWORD count = 0;
		if (!::WriteFile(output, text.data() + written, static_cast<DWORD>(text.size() - written), &count, nullptr))
		{
			return false;
		}
		if (count == 0)
		{
			::SetLastError(ERROR_WRITE_FAULT);
			return false;
		}
		written += count;
	}
	return true;
}

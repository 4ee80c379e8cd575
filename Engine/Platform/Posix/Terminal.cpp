#include "Engine/Platform/Terminal.h"
#include "Engine/Platform/Types.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

struct quellon::Platform::sTerminal
{
	int descriptor = -1;
	// Only when the terminal couldn't be opened again on its own
	bool isBlocking = false;
};

namespace
{
	// Static: the terminal stays open for the whole process, exit handlers included
	quellon::Platform::sTerminal s_terminal;

	// How often a program held in the background looks whether it is in the foreground again
	constexpr std::uint32_t s_backgroundCheckMilliseconds = 100;

	// A program in the background of its terminal is stopped by SIGTTOU at its first write when
	// the terminal has tostop set (a job started with &), so it then writes nothing until it is
	// the foreground again. Without tostop the terminal lets background jobs write, as the user chose.
	bool IsHeldInTheBackground(const int i_descriptor)
	{
		// Not the controlling terminal, or no foreground group: no job control, nothing stops us
		const pid_t foreground = ::tcgetpgrp(i_descriptor);
		if ((foreground <= 0) || (foreground == ::getpgrp()))
		{
			return false;
		}
		termios settings{};
		return (::tcgetattr(i_descriptor, &settings) == 0) && ((settings.c_lflag & TOSTOP) != 0);
	}

	// The job may go to the background between the look and the write: with SIGTTOU blocked on
	// the writing thread that write goes through instead of stopping the whole program
	void BlockStopsForWritesOnThisThread()
	{
		thread_local bool t_isBlocked = false;
		if (!t_isBlocked)
		{
			sigset_t signals;
			sigemptyset(&signals);
			sigaddset(&signals, SIGTTOU);
			t_isBlocked = ::pthread_sigmask(SIG_BLOCK, &signals, nullptr) == 0;
		}
	}
}

quellon::Platform::tTerminal quellon::Platform::OpenStandardOutputTerminal()
{
	if (::isatty(STDOUT_FILENO) != 1)
	{
		SetLastError(static_cast<std::uint32_t>(errno));
		return nullptr;
	}
	if (s_terminal.descriptor >= 0)
	{
		return &s_terminal;
	}
	// A description of the terminal of our own, so that it can be non-blocking without making
	// the shell's (shared through descriptor 1) non-blocking too
	int descriptor;
	do
	{
		descriptor = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	} while ((descriptor == -1) && (errno == EINTR));
	bool isBlocking = false;
	if (descriptor == -1)
	{
		descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
		isBlocking = true;
	}
	if (descriptor == -1)
	{
		SetLastError(static_cast<std::uint32_t>(errno));
		return nullptr;
	}
	s_terminal.descriptor = descriptor;
	s_terminal.isBlocking = isBlocking;
	return &s_terminal;
}

const char* quellon::Platform::GetTerminalLineEnd()
{
	return "\n";
}

quellon::Platform::eTerminalWrite quellon::Platform::WriteToTerminal(const tTerminal i_terminal, const char* const i_text,
	const std::uint32_t i_size, std::uint32_t& o_written)
{
	o_written = 0;
	BlockStopsForWritesOnThisThread();
	if (IsHeldInTheBackground(i_terminal->descriptor))
	{
		return eTerminalWrite::Full;
	}
	ssize_t count;
	do
	{
		count = ::write(i_terminal->descriptor, i_text, i_size);
	} while ((count == -1) && (errno == EINTR));
	if (count >= 0)
	{
		o_written = static_cast<std::uint32_t>(count);
		return (count > 0 || i_size == 0) ? eTerminalWrite::Written : eTerminalWrite::Full;
	}
	if ((errno == EAGAIN) || (errno == EWOULDBLOCK))
	{
		return eTerminalWrite::Full;
	}
	SetLastError(static_cast<std::uint32_t>(errno));
	return eTerminalWrite::Failed;
}

bool quellon::Platform::WaitUntilTerminalTakesText(const tTerminal i_terminal, const std::uint32_t i_timeoutMilliseconds)
{
	if (IsHeldInTheBackground(i_terminal->descriptor))
	{
		const std::uint32_t wait = (i_timeoutMilliseconds < s_backgroundCheckMilliseconds) ? i_timeoutMilliseconds : s_backgroundCheckMilliseconds;
		static_cast<void>(::poll(nullptr, 0, static_cast<int>(wait)));
		return !IsHeldInTheBackground(i_terminal->descriptor);
	}
	if (i_terminal->isBlocking)
	{
		return true;
	}
	pollfd end{ i_terminal->descriptor, POLLOUT, 0 };
	const int timeout = (i_timeoutMilliseconds == Infinite) ? -1 : static_cast<int>(i_timeoutMilliseconds & 0x7FFFFFFFu);
	// A hang-up or an error also ends the wait: the next write tells which
	return ::poll(&end, 1, timeout) > 0;
}

bool quellon::Platform::CanTerminalWritesWait(const tTerminal i_terminal)
{
	return i_terminal->isBlocking;
}

void quellon::Platform::WriteToStandardError(const std::string_view i_text)
{
	BlockStopsForWritesOnThisThread();
	if ((::isatty(STDERR_FILENO) == 1) && IsHeldInTheBackground(STDERR_FILENO))
	{
		return;
	}
	std::size_t written = 0;
	while (written < i_text.size())
	{
		const ssize_t count = ::write(STDERR_FILENO, i_text.data() + written, i_text.size() - written);
		if ((count == -1) && (errno == EINTR))
		{
			continue;
		}
		if (count <= 0)
		{
			return;
		}
		written += static_cast<std::size_t>(count);
	}
}

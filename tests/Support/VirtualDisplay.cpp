// A private Xvfb for test processes that run without a display
#include "tests/Support/VirtualDisplay.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quellon::TestSupport
{
	namespace
	{
		// Guards the four values below. EnsureDisplay holds it during the whole start, so a second
		// thread waits for the outcome instead of starting another server.
		std::mutex s_mutex;
		bool s_isDone = false, s_isAvailable = false, s_isPrivate = false;
		std::string s_error;

		constexpr int StartTimeOutMilliseconds = 15000;

		// The server's display name (":N") and process
		bool StartXvfbServer(std::string& o_display, pid_t& o_process, std::string& o_error)
		{
			int pipeEnds[2] = { -1, -1 };
			if (pipe2(pipeEnds, O_CLOEXEC) != 0)
			{
				o_error = std::string("couldn't make a pipe for Xvfb: ") + std::strerror(errno);
				return false;
			}
			// Everything the child needs is made before fork: only async-signal-safe calls follow it
			const std::string displayFd = std::to_string(pipeEnds[1]);
			// Taken before fork so that the child can compare: if the parent died before prctl
			// took effect, no signal would come, and the child has to end itself.
			const pid_t parent = getpid();
			const pid_t child = fork();
			if (child < 0)
			{
				o_error = std::string("couldn't start Xvfb: ") + std::strerror(errno);
				close(pipeEnds[0]);
				close(pipeEnds[1]);
				return false;
			}
			if (child == 0)
			{
				// The server ends with the test process (the thread that started it, normally main)
				prctl(PR_SET_PDEATHSIG, SIGTERM);
				if (getppid() != parent)
				{
					_exit(1);
				}
				// Clears close-on-exec for the write end alone, so the server inherits it under
				// the number passed in displayFd.
				fcntl(pipeEnds[1], F_SETFD, 0);
				const int devNull = open("/dev/null", O_RDWR);
				if (devNull >= 0)
				{
					dup2(devNull, STDIN_FILENO);
					dup2(devNull, STDOUT_FILENO);
					dup2(devNull, STDERR_FILENO);
				}
				// -displayfd: the server picks a free display number itself, so parallel tests can't collide
				execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1920x1200x24", "+extension", "GLX",
					"-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
				// Reached only when exec failed. Ending closes the child's write end, so the
				// parent reads end-of-file at once instead of waiting for the deadline.
				_exit(127);
			}
			// The parent's own copy has to go, or read would never see end-of-file when the server
			// dies.
			close(pipeEnds[1]);

			std::string number;
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeOutMilliseconds);
			bool isComplete = false;
			while (!isComplete && (std::chrono::steady_clock::now() < deadline))
			{
				pollfd readEnd{ pipeEnds[0], POLLIN, 0 };
				// Slices of 100 ms let the loop look at the deadline again; an interrupted poll is
				// simply retried.
				if (poll(&readEnd, 1, 100) <= 0)
				{
					continue;
				}
				char buffer[32];
				const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
				if (count <= 0)
				{
					break;
				}
				for (ssize_t i = 0; i < count; ++i)
				{
					if (buffer[i] == '\n')
					{
						isComplete = true;
						break;
					}
					// The number may arrive in pieces and is complete only at the line end: "9"
					// and then "9\n" give ":99".
					number.push_back(buffer[i]);
				}
			}
			close(pipeEnds[0]);
			if (!isComplete || number.empty())
			{
				// Also covers a child that has already ended: it stays a zombie until waitpid
				// collects it.
				kill(child, SIGKILL);
				waitpid(child, nullptr, 0);
				o_error = "Xvfb didn't start (is it installed?)";
				return false;
			}
			o_display = ":" + number;
			o_process = child;
			return true;
		}

		bool StartXvfb(std::string& o_error)
		{
			std::string display;
			pid_t process = -1;
			if (!StartXvfbServer(display, process, o_error))
			{
				return false;
			}
			setenv("DISPLAY", display.c_str(), 1);
			// No GPU behind a virtual display: Mesa's software renderer
			setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
			// The final 0 keeps a value that the user has set, while DISPLAY above is replaced
			// even when it's set but empty.
			setenv("GALLIUM_DRIVER", "llvmpipe", 0);
			return true;
		}
	}

	bool EnsureDisplay(std::string* const o_error)
	{
		std::lock_guard lock(s_mutex);
		if (!s_isDone)
		{
			// Set before the attempt, so a failure is remembered too: later calls return the same
			// error without another wait of up to 15 seconds.
			s_isDone = true;
			const char* const display = std::getenv("DISPLAY");
			if (display && (display[0] != '\0'))
			{
				s_isAvailable = true;
			}
			else
			{
				s_isAvailable = s_isPrivate = StartXvfb(s_error);
			}
		}
		if (!s_isAvailable && o_error)
		{
			*o_error = s_error;
		}
		return s_isAvailable;
	}

	bool IsPrivateDisplay()
	{
		std::lock_guard lock(s_mutex);
		return s_isPrivate;
	}

	cExtraDisplay::~cExtraDisplay()
	{
		Kill();
	}

	bool cExtraDisplay::Start(std::string* const o_error)
	{
		std::string error;
		pid_t process = -1;
		// A second Start while the server runs would lose the first process id, and Kill could no
		// longer end it.
		if (m_process > 0)
		{
			error = "already started";
		}
		else if (StartXvfbServer(m_name, process, error))
		{
			m_process = process;
			return true;
		}
		if (o_error)
		{
			*o_error = error;
		}
		return false;
	}

	void cExtraDisplay::Kill()
	{
		if (m_process > 0)
		{
			kill(m_process, SIGKILL);
			waitpid(m_process, nullptr, 0);
			// Makes a repeated Kill, or the destructor after it, do nothing; the old id may by
			// then belong to another process. Start can be used again.
			m_process = -1;
		}
	}
}

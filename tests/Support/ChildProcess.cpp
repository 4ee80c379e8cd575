/*
 * Runs a program as a child in a process group of its own, gathers what it writes and tells how it
 * ended. Start forks, learns through a close-on-exec pipe whether the exec worked, then hands the
 * two output pipes to a reader thread. WaitForExit and Kill both finish in KillGroupAndReap, which
 * records the exit code or the signal. The mutex covers just the gathered text and its completion
 * flag; the process state has no lock, so one thread at a time may drive an object.
 */
#include "tests/Support/ChildProcess.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quellon::TestSupport
{
	struct cChildProcess::sState
	{
		// Stays set after the end and after a failed exec, so one object runs at most one program.
		pid_t pid = -1;
		bool hasEnded = false;
		// An exit with 3 gives 3 and 0; an end by SIGKILL leaves -1 and gives 9.
		int exitCode = -1, terminatingSignal = 0;
		std::string startError;
		// Negative means no override. The descriptors stay the caller's: the parent never closes
		// them.
		int outputOverride = -1, inputOverride = -1;

		mutable std::mutex outputMutex;
		mutable std::condition_variable outputComplete;
		bool isOutputComplete = false;
		std::atomic<bool> stopReading{ false };
		std::string standardOutput, standardError;
		std::thread reader;

		// Reads both pipes until the child (and anything it started) closed them, or until told to stop
		void ReadOutput(const int i_output, const int i_error)
		{
			pollfd ends[2] = { { i_output, POLLIN, 0 }, { i_error, POLLIN, 0 } };
			int openCount = 2;
			while ((openCount > 0) && !stopReading)
			{
				// The 100 ms limit lets the loop notice stopReading while the child is silent.
				// poll skips negative descriptors, so a closed end can stay in the array.
				const int ready = poll(ends, 2, 100);
				if (ready <= 0)
				{
					if ((ready < 0) && (errno != EINTR))
					{
						break;
					}
					continue;
				}
				for (int i = 0; i < 2; ++i)
				{
					// A hang-up may come without POLLIN, so whatever poll reports leads to a read,
					// which then returns 0 at the end of the output.
					if ((ends[i].fd < 0) || (ends[i].revents == 0))
					{
						continue;
					}
					char buffer[4096];
					const ssize_t count = read(ends[i].fd, buffer, sizeof(buffer));
					if (count > 0)
					{
						std::lock_guard lock(outputMutex);
						(i == 0 ? standardOutput : standardError).append(buffer, static_cast<std::size_t>(count));
					}
					else if ((count == 0) || (errno != EINTR))
					{
						close(ends[i].fd);
						ends[i].fd = -1;
						--openCount;
					}
				}
			}
			for (const pollfd& end : ends)
			{
				if (end.fd >= 0)
				{
					close(end.fd);
				}
			}
			std::lock_guard lock(outputMutex);
			// Set after an early stop or a poll error too, so that a waiting getter isn't held for
			// its full time-out.
			isOutputComplete = true;
			outputComplete.notify_all();
		}

		void Reap(const int i_status)
		{
			hasEnded = true;
			if (WIFEXITED(i_status))
			{
				exitCode = WEXITSTATUS(i_status);
			}
			else if (WIFSIGNALED(i_status))
			{
				terminatingSignal = WTERMSIG(i_status);
			}
		}

		// Whatever the child started goes with it, so nothing keeps the pipes open. Called while
		// the ended child is not yet reaped, so its process group's number can't be anyone else's.
		void KillGroupAndReap()
		{
			// The negative number addresses the whole group. It must come before waitpid, which
			// frees the number for reuse.
			kill(-pid, SIGKILL);
			int status = 0;
			while ((waitpid(pid, &status, 0) < 0) && (errno == EINTR))
			{
			}
			Reap(status);
		}

		// After the end, the rest of the output is at most a moment away
		void WaitForOutput() const
		{
			// While the child runs, the getters return what has arrived so far.
			if (!hasEnded)
			{
				return;
			}
			std::unique_lock lock(outputMutex);
			// Bounded, because a descendant that moved to another group survives the kill and can
			// hold a pipe open.
			outputComplete.wait_for(lock, std::chrono::seconds(2), [this] { return isOutputComplete; });
		}
	};

	cChildProcess::cChildProcess() : m_state(std::make_unique<sState>())
	{
	}

	cChildProcess::~cChildProcess()
	{
		if ((m_state->pid > 0) && !m_state->hasEnded)
		{
			Kill();
		}
		m_state->stopReading = true;
		if (m_state->reader.joinable())
		{
			// The thread uses the state through a plain pointer, so it must be finished before
			// m_state is destroyed.
			m_state->reader.join();
		}
	}

	bool cChildProcess::Start(const std::string& i_path, const std::string& i_workingDirectory, const std::vector<std::string>& i_arguments)
	{
		if (m_state->pid > 0)
		{
			m_state->startError = "already started";
			return false;
		}
		int output[2] = { -1, -1 }, error[2] = { -1, -1 }, status[2] = { -1, -1 };
		// Close-on-exec keeps the original ends out of the new program; the copies that dup2 makes
		// lack the flag and survive.
		if ((pipe2(output, O_CLOEXEC) != 0) || (pipe2(error, O_CLOEXEC) != 0) || (pipe2(status, O_CLOEXEC) != 0))
		{
			m_state->startError = std::string("couldn't make pipes: ") + std::strerror(errno);
			for (const int end : { output[0], output[1], error[0], error[1], status[0], status[1] })
			{
				if (end >= 0)
				{
					close(end);
				}
			}
			return false;
		}
		// Everything the child needs is made before fork: only async-signal-safe calls follow it
		const int outputOverride = m_state->outputOverride, inputOverride = m_state->inputOverride;
		std::vector<std::string> arguments{ i_path };
		arguments.insert(arguments.end(), i_arguments.begin(), i_arguments.end());
		std::vector<char*> argumentPointers;
		for (std::string& argument : arguments)
		{
			// These point into the strings, so the vector of arguments must not change from here
			// on.
			argumentPointers.push_back(argument.data());
		}
		argumentPointers.push_back(nullptr);

		const pid_t child = fork();
		if (child < 0)
		{
			m_state->startError = std::string("couldn't fork: ") + std::strerror(errno);
			for (const int end : { output[0], output[1], error[0], error[1], status[0], status[1] })
			{
				close(end);
			}
			return false;
		}
		if (child == 0)
		{
			// A process group of its own, so that a kill reaches what it started as well; and no
			// program outlives a test that was killed
			setpgid(0, 0);
			// Linux sends this when the thread that forked ends, not just the process, so Start
			// must be called on a thread that outlives the child.
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			// Signals as a program started from a terminal has them, whatever this process inherited
			// (a shell without job control starts its background jobs with SIGINT ignored)
			struct sigaction defaultAction{};
			defaultAction.sa_handler = SIG_DFL;
			sigemptyset(&defaultAction.sa_mask);
			for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
			{
				sigaction(signal, &defaultAction, nullptr);
			}
			sigset_t noSignals;
			sigemptyset(&noSignals);
			// Blocked signals, like ignored ones, would otherwise stay so across execve.
			sigprocmask(SIG_SETMASK, &noSignals, nullptr);
			const int devNull = open("/dev/null", O_RDONLY);
			const int input = (inputOverride >= 0) ? inputOverride : devNull;
			if (input >= 0)
			{
				dup2(input, STDIN_FILENO);
			}
			dup2((outputOverride >= 0) ? outputOverride : output[1], STDOUT_FILENO);
			// Standard error goes to its pipe even when the output is overridden, so
			// GetStandardError still works then.
			dup2(error[1], STDERR_FILENO);
			int failure = 0;
			if (chdir(i_workingDirectory.c_str()) != 0)
			{
				failure = errno;
			}
			else
			{
				execve(i_path.c_str(), argumentPointers.data(), environ);
				failure = errno;
			}
			// The status pipe closes on a successful exec; otherwise it carries the reason
			const ssize_t written = write(status[1], &failure, sizeof(failure));
			static_cast<void>(written);
			// Not exit, which would run the parent's exit handlers and flush its copied stdio
			// buffers a second time.
			_exit(127);
		}
		// Done on both sides of the fork, so the group exists whichever process runs first.
		setpgid(child, child);
		// A write end left open here would keep the reads below and in the reader from ever seeing
		// the end of the pipe.
		close(output[1]);
		close(error[1]);
		close(status[1]);
		int failure = 0;
		ssize_t count = 0;
		do
		{
			// Blocks until the exec or its failure: 0 bytes mean that the pipe closed without a
			// reason, a whole int is the child's errno.
			count = read(status[0], &failure, sizeof(failure));
		} while ((count < 0) && (errno == EINTR));
		close(status[0]);
		// Must precede KillGroupAndReap, which works on this number.
		m_state->pid = child;
		if (count == static_cast<ssize_t>(sizeof(failure)))
		{
			close(output[0]);
			close(error[0]);
			m_state->KillGroupAndReap();
			m_state->startError = "couldn't run " + i_path + " in " + i_workingDirectory + ": " + std::strerror(failure);
			return false;
		}
		// From here the reader owns both read ends and closes them.
		m_state->reader = std::thread([state = m_state.get(), outputEnd = output[0], errorEnd = error[0]] { state->ReadOutput(outputEnd, errorEnd); });
		return true;
	}

	void cChildProcess::SetStandardStreams(const int i_output, const int i_input)
	{
		// Read by Start, so a later call has no effect on a running child. With an output
		// override, GetStandardOutput stays empty.
		m_state->outputOverride = i_output;
		m_state->inputOverride = i_input;
	}

	bool cChildProcess::WaitForExit(const std::uint32_t i_timeoutMilliseconds)
	{
		if (m_state->pid <= 0)
		{
			return false;
		}
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(i_timeoutMilliseconds);
		while (!m_state->hasEnded)
		{
			// Look without reaping: the group goes first (see KillGroupAndReap)
			siginfo_t information{};
			const int result = waitid(P_PID, static_cast<id_t>(m_state->pid), &information, WEXITED | WNOHANG | WNOWAIT);
			// With WNOHANG, a child still running also gives 0 but leaves si_pid at 0.
			if ((result == 0) && (information.si_pid == m_state->pid))
			{
				m_state->KillGroupAndReap();
				break;
			}
			if ((result < 0) && (errno != EINTR))
			{
				return false;
			}
			// Tested after the look, so a time-out of 0 still checks once, as IsRunning needs.
			if (std::chrono::steady_clock::now() >= deadline)
			{
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}

	bool cChildProcess::IsRunning()
	{
		// Not a mere query: a child found ended is reaped here and the rest of its group killed.
		return (m_state->pid > 0) && !WaitForExit(0);
	}

	void cChildProcess::Kill()
	{
		if ((m_state->pid > 0) && !m_state->hasEnded)
		{
			kill(m_state->pid, SIGKILL);
			m_state->KillGroupAndReap();
		}
	}

	int cChildProcess::GetExitCode() const
	{
		return m_state->exitCode;
	}

	int cChildProcess::GetTerminatingSignal() const
	{
		return m_state->terminatingSignal;
	}

	std::string cChildProcess::GetStandardOutput() const
	{
		// Takes and releases the mutex itself, so it must come before the lock below.
		m_state->WaitForOutput();
		std::lock_guard lock(m_state->outputMutex);
		return m_state->standardOutput;
	}

	std::string cChildProcess::GetStandardError() const
	{
		m_state->WaitForOutput();
		std::lock_guard lock(m_state->outputMutex);
		return m_state->standardError;
	}

	const std::string& cChildProcess::GetStartError() const
	{
		return m_state->startError;
	}

	int cChildProcess::GetProcessId() const
	{
		return m_state->pid;
	}

	sProgramResult RunProgram(const std::string& i_path, const std::string& i_workingDirectory, const std::uint32_t i_timeoutMilliseconds,
		const std::vector<std::string>& i_arguments)
	{
		sProgramResult result;
		cChildProcess child;
		result.isStarted = child.Start(i_path, i_workingDirectory, i_arguments);
		if (!result.isStarted)
		{
			result.startError = child.GetStartError();
			return result;
		}
		if (!child.WaitForExit(i_timeoutMilliseconds))
		{
			result.isTimedOut = true;
			// The result then normally shows SIGKILL and exit code -1, with the output written up
			// to the kill.
			child.Kill();
		}
		result.exitCode = child.GetExitCode();
		result.terminatingSignal = child.GetTerminatingSignal();
		result.standardOutput = child.GetStandardOutput();
		result.standardError = child.GetStandardError();
		return result;
	}
}

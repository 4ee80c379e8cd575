// Runs a program as a background job of the terminal that is its standard output, the way a shell
// runs `program &`:
//   quellon_background_job PROGRAM [ARGUMENTS...]
// It makes a session with that terminal as its controlling terminal, starts the program in a
// process group of its own there and leaves its own group in the foreground. SIGUSR1 brings the
// program to the foreground (as `fg` does). It ends with the program's exit code (128 + the signal
// when a signal ended it); the program and the session end with it when it is killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{
	sigset_t BlockWaitedSignals()
	{
		sigset_t signals;
		sigemptyset(&signals);
		sigaddset(&signals, SIGUSR1);
		sigaddset(&signals, SIGCHLD);
		sigprocmask(SIG_BLOCK, &signals, nullptr);
		return signals;
	}

	int StatusToExitCode(const int i_status)
	{
		return WIFEXITED(i_status) ? WEXITSTATUS(i_status) : (128 + (WIFSIGNALED(i_status) ? WTERMSIG(i_status) : 0));
	}

	// Hands SIGUSR1 on with i_onRequest until the child ends; its exit code
	template <typename tOnRequest>
	int WaitFor(const pid_t i_child, const sigset_t& i_signals, tOnRequest i_onRequest)
	{
		while (true)
		{
			int signal = 0;
			if (sigwait(&i_signals, &signal) != 0)
			{
				continue;
			}
			if (signal == SIGUSR1)
			{
				i_onRequest();
				continue;
			}
			int status = 0;
			if (waitpid(i_child, &status, WNOHANG) == i_child)
			{
				return StatusToExitCode(status);
			}
		}
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	if (i_argumentCount < 2)
	{
		return 2;
	}
	const sigset_t signals = BlockWaitedSignals();
	// The test's child is a process group leader, which can't make a session: a child of it can
	const pid_t leader = fork();
	if (leader == -1)
	{
		return 2;
	}
	if (leader == 0)
	{
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if ((setsid() == -1) || (ioctl(STDOUT_FILENO, TIOCSCTTY, 0) == -1))
		{
			std::perror("couldn't make a session with the terminal");
			_exit(2);
		}
		const pid_t job = fork();
		if (job == -1)
		{
			_exit(2);
		}
		if (job == 0)
		{
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			setpgid(0, 0);
			std::signal(SIGTTOU, SIG_DFL);
			sigset_t none;
			sigemptyset(&none);
			sigprocmask(SIG_SETMASK, &none, nullptr);
			execv(i_arguments[1], i_arguments + 1);
			_exit(127);
		}
		// Also here, so the group exists whichever of the two runs first
		setpgid(job, job);
		_exit(WaitFor(job, signals, [job] {
			if (tcsetpgrp(STDOUT_FILENO, job) != 0)
			{
				std::perror("couldn't bring the job to the foreground");
			}
		}));
	}
	return WaitFor(leader, signals, [leader] { kill(leader, SIGUSR1); });
}

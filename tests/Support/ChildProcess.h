#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	// A program run as a child process in a working directory of the test's choosing, with its
	// standard output and standard error collected while it runs (so it never blocks on a full pipe).
	// The environment is the test process's own (DISPLAY included). The child runs in a process
	// group of its own; a child still running when the object goes is killed with that group, and
	// so is one whose starting thread ends (start it from the thread that waits for it).
	class cChildProcess
	{
	public:
		cChildProcess();
		~cChildProcess();
		cChildProcess(const cChildProcess&) = delete;
		cChildProcess& operator=(const cChildProcess&) = delete;

		// False, with the reason in GetStartError, when the program couldn't be run (missing file,
		// missing working directory, already started)
		bool Start(const std::string& i_path, const std::string& i_workingDirectory, const std::vector<std::string>& i_arguments = {});
		// Before Start: the child's standard output is this descriptor (a pseudo-terminal, say)
		// instead of the pipe that GetStandardOutput reads, and its standard input is i_input
		// when that is not -1 (else /dev/null)
		void SetStandardStreams(int i_output, int i_input = -1);
		// True once the child has ended (within the time-out)
		bool WaitForExit(std::uint32_t i_timeoutMilliseconds);
		bool IsRunning();
		// SIGKILL, then wait for it
		void Kill();

		// After the end: the exit code (-1 when a signal ended it) and the signal (0 for none)
		int GetExitCode() const;
		int GetTerminatingSignal() const;
		// What arrived so far (all of it once the child has ended)
		std::string GetStandardOutput() const;
		std::string GetStandardError() const;
		const std::string& GetStartError() const;
		int GetProcessId() const;

	private:
		struct sState;
		std::unique_ptr<sState> m_state;
	};

	struct sProgramResult
	{
		bool isStarted = false;
		bool isTimedOut = false;    // it was killed after the time-out
		int exitCode = -1;
		int terminatingSignal = 0;
		std::string standardOutput, standardError, startError;
	};
	// Runs a program to its end, or kills it after the time-out
	sProgramResult RunProgram(const std::string& i_path, const std::string& i_workingDirectory, std::uint32_t i_timeoutMilliseconds,
		const std::vector<std::string>& i_arguments = {});
}

#pragma once

#include <cstdint>

// Kernel-object-like events and threads. One process-wide wait also watches for messages that
// another thread sent to a window of the waiting thread, so a thread that waits for an event can
// still answer such a message (this is what keeps a synchronous close from deadlocking a wait).
namespace quellon::Platform
{
	struct sEvent;
	using tEvent = sEvent*;
	struct sThread;
	using tThread = sThread*;

	enum class eWaitResult : std::uint8_t
	{
		Signaled,
		TimedOut,
		Failed,
		SentMessage,    // only from WaitForEventOrSentMessage
	};

	// Null on failure, with the last error set
	tEvent CreateEvent(bool i_manualReset, bool i_initiallySignaled);
	bool SetEvent(tEvent i_event);
	bool CloseEvent(tEvent i_event);
	eWaitResult WaitForEvent(tEvent i_event, std::uint32_t i_timeoutMilliseconds);
	// As WaitForEvent, and also returns SentMessage when another thread has sent a message to this
	// thread; the caller then runs DispatchSentMessages and waits again.
	eWaitResult WaitForEventOrSentMessage(tEvent i_event, std::uint32_t i_timeoutMilliseconds);

	using tThreadProcedure = std::uint32_t (*)(void* i_argument);
	// The thread runs at once; null on failure, with the last error set
	tThread StartThread(tThreadProcedure i_procedure, void* i_argument);
	eWaitResult WaitForThread(tThread i_thread, std::uint32_t i_timeoutMilliseconds);
	// Releases the handle; the thread itself goes on if it still runs
	bool CloseThread(tThread i_thread);
	bool TerminateThread(tThread i_thread, std::uint32_t i_exitCode);
	// The exit code that the thread's procedure returned; false while it still runs
	bool GetThreadExitCode(tThread i_thread, std::uint32_t& o_exitCode);

	// Messages sent synchronously between threads: the sender queues a call for the receiving
	// thread, wakes its waits and blocks until the receiver ran it with DispatchSentMessages.
	using tThreadId = std::uint64_t;
	tThreadId GetCurrentThreadId();
	using tSentCall = void (*)(void* i_context);
	// Returns false (and runs nothing) when the receiving thread is the calling thread or has ended
	bool SendToThread(tThreadId i_receiver, tSentCall i_call, void* i_context);
	// Runs every call sent to this thread so far; returns how many ran
	std::uint32_t DispatchSentMessages();
	bool HasSentMessages();
}

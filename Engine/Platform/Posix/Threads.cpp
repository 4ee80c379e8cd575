#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Types.h"
#include "Engine/Platform/cNeverDestroyed.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <pthread.h>

// Every event, thread end and sent call is guarded by one process-wide mutex and announced on
// one condition variable. So a single wait can watch an event and this thread's sent-call queue
// at once, which is what a thread that owns windows needs while it waits for a frame.

struct quellon::Platform::sEvent
{
	bool manualReset = false;
	bool signaled = false;
};

struct quellon::Platform::sThread
{
	pthread_t thread{};
	tThreadProcedure procedure = nullptr;
	void* argument = nullptr;
	std::uint32_t exitCode = 0;
	bool finished = false;
	// The handle and the running thread each hold one; the last to let go frees the object
	std::uint8_t references = 2;
};

namespace
{
	using namespace quellon::Platform;

	struct sSentCall
	{
		tSentCall call = nullptr;
		void* context = nullptr;
		sSentCall* next = nullptr;
		bool done = false;
		bool ran = false;
	};

	struct sThreadState
	{
		tThreadId id = 0;
		sSentCall* firstCall = nullptr;
		sSentCall* lastCall = nullptr;
		sThreadState* previous = nullptr;
		sThreadState* next = nullptr;
	};

	struct sGlobal
	{
		std::mutex mutex;
		std::condition_variable changed;
		sThreadState* threads = nullptr;
		tThreadId nextThreadId = 1;
	};

	// Never destroyed: events in static storage are closed by exit handlers, and threads that still
	// run at exit may be waiting
	sGlobal& GetGlobal()
	{
		static cNeverDestroyed<sGlobal> s_global;
		return s_global.Get();
	}

	// Trivially destructible, so they stay readable in exit handlers that run after the thread's
	// own clean-up. The id is kept after that clean-up, so a late send to this thread still fails.
	thread_local constinit sThreadState* t_state = nullptr;
	thread_local constinit tThreadId t_id = 0;

	// Takes the thread out of the registry when it ends; calls still queued for it fail
	struct sThreadStateReleaser
	{
		bool armed = false;
		~sThreadStateReleaser()
		{
			if (!armed)
			{
				return;
			}
			sGlobal& global = GetGlobal();
			{
				std::lock_guard<std::mutex> lock(global.mutex);
				sThreadState* const state = t_state;
				if (!state)
				{
					return;
				}
				if (state->previous)
				{
					state->previous->next = state->next;
				}
				else
				{
					global.threads = state->next;
				}
				if (state->next)
				{
					state->next->previous = state->previous;
				}
				for (sSentCall* call = state->firstCall; call;)
				{
					sSentCall* const next = call->next;
					call->done = true;
					call = next;
				}
				t_state = nullptr;
				delete state;
			}
			global.changed.notify_all();
		}
	};
	thread_local sThreadStateReleaser t_releaser;

	// With the mutex held. Null once the thread's clean-up has run.
	sThreadState* GetCurrentThreadState(sGlobal& io_global)
	{
		if (t_state || (t_id != 0))
		{
			return t_state;
		}
		sThreadState* const state = new sThreadState;
		state->id = io_global.nextThreadId++;
		state->next = io_global.threads;
		if (io_global.threads)
		{
			io_global.threads->previous = state;
		}
		io_global.threads = state;
		t_state = state;
		t_id = state->id;
		t_releaser.armed = true;
		return state;
	}

	// With the mutex held; runs the calls with it released
	std::uint32_t RunSentCalls(sGlobal& io_global, std::unique_lock<std::mutex>& io_lock, sThreadState& io_state)
	{
		std::uint32_t count = 0;
		while (io_state.firstCall)
		{
			sSentCall* call = io_state.firstCall;
			io_state.firstCall = io_state.lastCall = nullptr;
			while (call)
			{
				io_lock.unlock();
				call->call(call->context);
				io_lock.lock();
				// The sender may return and drop the call as soon as it is marked done
				sSentCall* const next = call->next;
				call->ran = true;
				call->done = true;
				call = next;
				++count;
			}
			io_global.changed.notify_all();
		}
		return count;
	}

	// With the mutex held. False when the time-out passed first.
	template <typename tPredicate>
	bool WaitUntil(sGlobal& io_global, std::unique_lock<std::mutex>& io_lock, const std::uint32_t i_timeoutMilliseconds, tPredicate i_isReady)
	{
		if (i_isReady())
		{
			return true;
		}
		if (i_timeoutMilliseconds == 0)
		{
			return false;
		}
		if (i_timeoutMilliseconds == Infinite)
		{
			do
			{
				io_global.changed.wait(io_lock);
			} while (!i_isReady());
			return true;
		}
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(i_timeoutMilliseconds);
		while (!i_isReady())
		{
			if (io_global.changed.wait_until(io_lock, deadline) == std::cv_status::timeout)
			{
				return i_isReady();
			}
		}
		return true;
	}

	void* ThreadEntry(void* const i_thread)
	{
		sThread* const thread = static_cast<sThread*>(i_thread);
		const std::uint32_t exitCode = thread->procedure(thread->argument);
		sGlobal& global = GetGlobal();
		bool isLastReference;
		{
			std::lock_guard<std::mutex> lock(global.mutex);
			thread->exitCode = exitCode;
			thread->finished = true;
			isLastReference = (--thread->references == 0);
		}
		global.changed.notify_all();
		if (isLastReference)
		{
			delete thread;
		}
		return nullptr;
	}
}

// Events
//=======

quellon::Platform::tEvent quellon::Platform::CreateEvent(const bool i_manualReset, const bool i_initiallySignaled)
{
	QUELLON_INJECT_FAULT("CreateEvent", ENOMEM, nullptr);
	sEvent* const event = new (std::nothrow) sEvent;
	if (!event)
	{
		SetLastError(ENOMEM);
		return nullptr;
	}
	event->manualReset = i_manualReset;
	event->signaled = i_initiallySignaled;
	return event;
}

bool quellon::Platform::SetEvent(const tEvent i_event)
{
	if (!i_event)
	{
		SetLastError(EINVAL);
		return false;
	}
	sGlobal& global = GetGlobal();
	{
		std::lock_guard<std::mutex> lock(global.mutex);
		i_event->signaled = true;
	}
	global.changed.notify_all();
	return true;
}

bool quellon::Platform::CloseEvent(const tEvent i_event)
{
	if (!i_event)
	{
		SetLastError(EINVAL);
		return false;
	}
	delete i_event;
	return true;
}

quellon::Platform::eWaitResult quellon::Platform::WaitForEvent(const tEvent i_event, const std::uint32_t i_timeoutMilliseconds)
{
	if (!i_event)
	{
		SetLastError(EINVAL);
		return eWaitResult::Failed;
	}
	sGlobal& global = GetGlobal();
	std::unique_lock<std::mutex> lock(global.mutex);
	if (!WaitUntil(global, lock, i_timeoutMilliseconds, [i_event] { return i_event->signaled; }))
	{
		return eWaitResult::TimedOut;
	}
	if (!i_event->manualReset)
	{
		i_event->signaled = false;
	}
	return eWaitResult::Signaled;
}

quellon::Platform::eWaitResult quellon::Platform::WaitForEventOrSentMessage(const tEvent i_event, const std::uint32_t i_timeoutMilliseconds)
{
	if (!i_event)
	{
		SetLastError(EINVAL);
		return eWaitResult::Failed;
	}
	sGlobal& global = GetGlobal();
	std::unique_lock<std::mutex> lock(global.mutex);
	const sThreadState* const state = GetCurrentThreadState(global);
	const auto hasSentCall = [state] { return state && state->firstCall; };
	if (!WaitUntil(global, lock, i_timeoutMilliseconds, [&] { return i_event->signaled || hasSentCall(); }))
	{
		return eWaitResult::TimedOut;
	}
	// The event first, as a wait on several objects reports the first one that is signaled
	if (i_event->signaled)
	{
		if (!i_event->manualReset)
		{
			i_event->signaled = false;
		}
		return eWaitResult::Signaled;
	}
	return eWaitResult::SentMessage;
}

// Threads
//========

quellon::Platform::tThread quellon::Platform::StartThread(const tThreadProcedure i_procedure, void* const i_argument)
{
	QUELLON_INJECT_FAULT("StartThread", EAGAIN, nullptr);
	if (!i_procedure)
	{
		SetLastError(EINVAL);
		return nullptr;
	}
	sThread* const thread = new (std::nothrow) sThread;
	if (!thread)
	{
		SetLastError(ENOMEM);
		return nullptr;
	}
	thread->procedure = i_procedure;
	thread->argument = i_argument;
	const int result = ::pthread_create(&thread->thread, nullptr, ThreadEntry, thread);
	if (result != 0)
	{
		SetLastError(static_cast<std::uint32_t>(result));
		delete thread;
		return nullptr;
	}
	return thread;
}

quellon::Platform::eWaitResult quellon::Platform::WaitForThread(const tThread i_thread, const std::uint32_t i_timeoutMilliseconds)
{
	if (!i_thread)
	{
		SetLastError(EINVAL);
		return eWaitResult::Failed;
	}
	sGlobal& global = GetGlobal();
	std::unique_lock<std::mutex> lock(global.mutex);
	return WaitUntil(global, lock, i_timeoutMilliseconds, [i_thread] { return i_thread->finished; }) ? eWaitResult::Signaled : eWaitResult::TimedOut;
}

bool quellon::Platform::CloseThread(const tThread i_thread)
{
	if (!i_thread)
	{
		SetLastError(EINVAL);
		return false;
	}
	sGlobal& global = GetGlobal();
	bool hasFinished;
	{
		std::lock_guard<std::mutex> lock(global.mutex);
		hasFinished = i_thread->finished;
	}
	// A thread that has finished its procedure is joined (at most its last clean-up remains);
	// one that still runs is detached, so its resources go back when it ends
	const int result = hasFinished ? ::pthread_join(i_thread->thread, nullptr) : ::pthread_detach(i_thread->thread);
	bool isLastReference;
	{
		std::lock_guard<std::mutex> lock(global.mutex);
		isLastReference = (--i_thread->references == 0);
	}
	if (isLastReference)
	{
		delete i_thread;
	}
	if (result != 0)
	{
		SetLastError(static_cast<std::uint32_t>(result));
		return false;
	}
	return true;
}

// What POSIX can't do: there is no safe way to stop another thread from outside. Cancellation
// acts only at cancellation points and unwinds through C++ code that doesn't expect it (a
// noexcept frame then ends the process), so TerminateThread never cancels. It succeeds for a
// thread that has already ended and otherwise fails with ENOTSUP; the thread runs on.
bool quellon::Platform::TerminateThread(const tThread i_thread, std::uint32_t)
{
	if (!i_thread)
	{
		SetLastError(EINVAL);
		return false;
	}
	sGlobal& global = GetGlobal();
	std::lock_guard<std::mutex> lock(global.mutex);
	if (i_thread->finished)
	{
		return true;
	}
	SetLastError(ENOTSUP);
	return false;
}

bool quellon::Platform::GetThreadExitCode(const tThread i_thread, std::uint32_t& o_exitCode)
{
	if (!i_thread)
	{
		SetLastError(EINVAL);
		return false;
	}
	sGlobal& global = GetGlobal();
	std::lock_guard<std::mutex> lock(global.mutex);
	if (!i_thread->finished)
	{
		SetLastError(EBUSY);
		return false;
	}
	o_exitCode = i_thread->exitCode;
	return true;
}

// Calls sent between threads
//===========================

quellon::Platform::tThreadId quellon::Platform::GetCurrentThreadId()
{
	if (t_id == 0)
	{
		sGlobal& global = GetGlobal();
		std::lock_guard<std::mutex> lock(global.mutex);
		GetCurrentThreadState(global);
	}
	return t_id;
}

bool quellon::Platform::SendToThread(const tThreadId i_receiver, const tSentCall i_call, void* const i_context)
{
	if (!i_call)
	{
		SetLastError(EINVAL);
		return false;
	}
	sGlobal& global = GetGlobal();
	std::unique_lock<std::mutex> lock(global.mutex);
	sThreadState* const self = GetCurrentThreadState(global);
	if (i_receiver == t_id)
	{
		SetLastError(EDEADLK);
		return false;
	}
	sThreadState* receiver = global.threads;
	while (receiver && (receiver->id != i_receiver))
	{
		receiver = receiver->next;
	}
	if (!receiver)
	{
		SetLastError(ESRCH);
		return false;
	}
	sSentCall call;
	call.call = i_call;
	call.context = i_context;
	if (receiver->lastCall)
	{
		receiver->lastCall->next = &call;
	}
	else
	{
		receiver->firstCall = &call;
	}
	receiver->lastCall = &call;
	global.changed.notify_all();
	while (!call.done)
	{
		// Two threads that send to each other at once would otherwise wait for each other forever
		if (self && self->firstCall)
		{
			RunSentCalls(global, lock, *self);
			continue;
		}
		global.changed.wait(lock);
	}
	if (!call.ran)
	{
		// The receiver ended before it got to the call
		SetLastError(ESRCH);
		return false;
	}
	return true;
}

std::uint32_t quellon::Platform::DispatchSentMessages()
{
	sGlobal& global = GetGlobal();
	std::unique_lock<std::mutex> lock(global.mutex);
	sThreadState* const state = t_state;
	return state ? RunSentCalls(global, lock, *state) : 0u;
}

bool quellon::Platform::HasSentMessages()
{
	sGlobal& global = GetGlobal();
	std::lock_guard<std::mutex> lock(global.mutex);
	return t_state && t_state->firstCall;
}

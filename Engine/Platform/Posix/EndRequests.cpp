// Termination signals are taken by a thread of their own in sigwait, never by a handler, so what
// they set off runs as ordinary code: the message loop closes the main window, as its close box would.
//
// One event often sends more than one signal: a closed terminal brings the shell's SIGHUP and then
// the kernel's, a logout SIGTERM and then SIGHUP. Programs send those, and never SIGINT, which only
// a key brings. So while an ending runs (a request's, or one the program began itself: Escape, the
// close box, a lost display), a SIGTERM or SIGHUP joins it, and only a SIGINT (a person pressing
// Ctrl-C) cuts its clean-up short. A time window would not tell them apart: the
// second signal of an event can come late on a busy machine, and a person can press Ctrl-C soon.
// The run ends with the status of the ending that was under way first.
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Types.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace
{
	using namespace quellon::Platform;

	constexpr int s_requestSignals[] = { SIGINT, SIGTERM, SIGHUP };

	sigset_t s_watchedSignals;
	tEndRequestHandler s_onRequest = nullptr;
	tImmediateEndHandler s_beforeImmediateEnd = nullptr;
	std::atomic<int> s_requestSignal{ 0 };
	// Up once any ending runs, whether a request or the program itself began it
	std::atomic<bool> s_isEnding{ false };
	std::atomic<bool> s_isRequestTaken{ false };
	std::atomic<bool> s_isRequestSaid{ false };
	std::atomic<tDisplayLostHandler> s_displayLostHandler{ nullptr };
	// What the immediate handler may take before the process ends without it: writing out the log's
	// last lines takes a moment, a log whose writes never return takes forever
	constexpr time_t s_immediateEndSeconds = 1;

	[[noreturn]] void EndBySignal(const int i_signal)
	{
		struct sigaction action{};
		action.sa_handler = SIG_DFL;
		sigemptyset(&action.sa_mask);
		sigaction(i_signal, &action, nullptr);
		sigset_t only;
		sigemptyset(&only);
		sigaddset(&only, i_signal);
		// Aimed at this thread, so no other thread's sigwait can take it
		pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
		pthread_kill(pthread_self(), i_signal);
		// Not reached: the default action of all three ends the process
		_exit(128 + i_signal);
	}

	const char* GetRequestName(const int i_signal)
	{
		switch (i_signal)
		{
		case SIGINT:
			return "SIGINT (Ctrl-C)";
		case SIGTERM:
			return "SIGTERM";
		case SIGHUP:
			return "SIGHUP (the terminal was closed)";
		default:
			return "a signal";
		}
	}

	// sigwait hands out pending signals lowest number first, not in the order they came: a logout's
	// SIGTERM and SIGHUP sent 1 ms apart are often both pending when this thread wakes, and SIGHUP
	// (1) would come out first; a process stopped meanwhile may hold all three. Requests pending
	// together are one event: all of them are taken now, so none is left to count as a second
	// request, and the event is named by the most deliberate of them: SIGTERM, then SIGINT, then
	// SIGHUP (the hang-up that follows the others).
	int TakeTheWholeEvent(const int i_taken)
	{
		bool isTaken[NSIG] = {};
		isTaken[i_taken] = true;
		while (true)
		{
			const timespec now{ 0, 0 };
			const int signal = sigtimedwait(&s_watchedSignals, nullptr, &now);
			if (signal <= 0)
			{
				break;
			}
			isTaken[signal] = true;
		}
		for (const int signal : { SIGTERM, SIGINT, SIGHUP })
		{
			if (isTaken[signal])
			{
				return signal;
			}
		}
		return i_taken;
	}

	void* RunImmediateEndHandler(void* const i_signal)
	{
		const int signal = static_cast<int>(reinterpret_cast<std::intptr_t>(i_signal));
		s_beforeImmediateEnd(GetRequestName(signal));
		EndBySignal(signal);
	}

	// The handler runs on a thread of its own, so that this one can end the process when the handler
	// waits too long (a log that takes no writes, its lock held by a thread stuck in one), or at once
	// when Ctrl-C comes yet again
	[[noreturn]] void EndAtOnce(const int i_signal)
	{
		pthread_t thread{};
		if (s_beforeImmediateEnd
			&& (pthread_create(&thread, nullptr, &RunImmediateEndHandler, reinterpret_cast<void*>(static_cast<std::intptr_t>(i_signal))) == 0))
		{
			sigset_t interrupt;
			sigemptyset(&interrupt);
			sigaddset(&interrupt, SIGINT);
			const timespec deadline{ s_immediateEndSeconds, 0 };
			static_cast<void>(sigtimedwait(&interrupt, nullptr, &deadline));
		}
		EndBySignal(i_signal);
	}

	void* WatchSignals(void*)
	{
		while (true)
		{
			int signal = 0;
			if (sigwait(&s_watchedSignals, &signal) != 0)
			{
				continue;
			}
			// Only taken here; the sentence is said by the thread that acts on it
			if (!s_isEnding.exchange(true))
			{
				s_requestSignal.store(TakeTheWholeEvent(signal));
				continue;
			}
			if (signal != SIGINT)
			{
				// Part of the ending under way
				continue;
			}
			EndAtOnce(signal);
		}
		return nullptr;
	}

	std::once_flag s_watchOnce;
	bool s_isWatching = false;
	int s_watchError = 0;

	void StartWatching()
	{
		sigemptyset(&s_watchedSignals);
		for (const int signal : s_requestSignals)
		{
			// A program started in the background by a shell without job control ignores SIGINT; a
			// program started with nohup ignores SIGHUP. Those stay ignored.
			struct sigaction current{};
			if ((sigaction(signal, nullptr, &current) == 0) && (current.sa_handler == SIG_IGN))
			{
				continue;
			}
			sigaddset(&s_watchedSignals, signal);
		}
		sigset_t previous;
		if (const int error = pthread_sigmask(SIG_BLOCK, &s_watchedSignals, &previous); error != 0)
		{
			s_watchError = error;
			return;
		}
		pthread_t thread{};
		if (const int error = pthread_create(&thread, nullptr, &WatchSignals, nullptr); error != 0)
		{
			pthread_sigmask(SIG_SETMASK, &previous, nullptr);
			s_watchError = error;
			return;
		}
		pthread_detach(thread);
		s_isWatching = true;
	}
}

bool quellon::Platform::WatchEndRequests(const tEndRequestHandler i_onRequest, const tImmediateEndHandler i_beforeImmediateEnd)
{
	std::call_once(s_watchOnce, [i_onRequest, i_beforeImmediateEnd]
		{
			s_onRequest = i_onRequest;
			s_beforeImmediateEnd = i_beforeImmediateEnd;
			StartWatching();
		});
	if (!s_isWatching)
	{
		SetLastError(static_cast<std::uint32_t>(s_watchError));
	}
	return s_isWatching;
}

void quellon::Platform::BeginEnding()
{
	s_isEnding.store(true);
}

int quellon::Platform::GetEndRequestSignal()
{
	return s_requestSignal.load();
}

void quellon::Platform::SayEndRequest()
{
	if (const int signal = s_requestSignal.load(); (signal != 0) && s_onRequest && !s_isRequestSaid.exchange(true))
	{
		s_onRequest(GetRequestName(signal));
	}
}

void quellon::Platform::EndByRequestSignal()
{
	if (const int signal = s_requestSignal.load(); signal != 0)
	{
		EndBySignal(signal);
	}
}

void quellon::Platform::SetDisplayLostHandler(const tDisplayLostHandler i_handler)
{
	s_displayLostHandler.store(i_handler);
}

bool quellon::Platform::EndRequests::TakeRequest()
{
	if ((s_requestSignal.load() == 0) || s_isRequestTaken.exchange(true))
	{
		return false;
	}
	// Said before the request is acted on, so the sentence comes before the clean-up's lines
	SayEndRequest();
	return true;
}

quellon::Platform::tDisplayLostHandler quellon::Platform::EndRequests::GetDisplayLostHandler()
{
	return s_displayLostHandler.load();
}

void quellon::Platform::EndProcessNow(const std::int32_t i_exitCode)
{
	_exit(i_exitCode);
}

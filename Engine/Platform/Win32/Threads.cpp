// Events and threads are the kernel's own objects. A call sent to another thread is a message
// sent (SendMessageW) to a message-only window of that thread, so a thread that waits with
// MsgWaitForMultipleObjectsEx sees it exactly like a message that another thread sent to one of
// its real windows, and a sender that is itself sent to while it waits answers on the way.
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Win32/Win32Internal.h"
#include "Engine/Platform/cNeverDestroyed.h"

#include <cerrno>
#include <new>
#include <process.h>
#include <unordered_map>

namespace
{
	using namespace quellon::Platform;

	HANDLE ToHandle(const tEvent i_event)
	{
		return reinterpret_cast<HANDLE>(i_event);
	}
	HANDLE ToHandle(const tThread i_thread)
	{
		return reinterpret_cast<HANDLE>(i_thread);
	}

	eWaitResult ToWaitResult(const DWORD i_result)
	{
		switch (i_result)
		{
		case WAIT_OBJECT_0: return eWaitResult::Signaled;
		case WAIT_TIMEOUT: return eWaitResult::TimedOut;
		case WAIT_FAILED: return eWaitResult::Failed;
		default:
			// An abandoned mutex or an I/O completion: neither can happen on these objects
			::SetLastError(ERROR_INVALID_FUNCTION);
			return eWaitResult::Failed;
		}
	}

	// Sent calls
	//-----------

	constexpr UINT s_sentCallMessage = WM_APP + 1;
	const wchar_t* const s_receiverClassName = L"QUELLON Sent Call Receiver";

	struct sSentCall
	{
		tSentCall call = nullptr;
		void* context = nullptr;
	};

	thread_local constinit HWND t_receiver = nullptr;
	thread_local constinit std::uint32_t t_sentCallsRun = 0;

	SRWLOCK s_receiverLock = SRWLOCK_INIT;
	// Never destroyed: threads may still send while the process exits
	std::unordered_map<DWORD, HWND>& GetReceivers()
	{
		static cNeverDestroyed<std::unordered_map<DWORD, HWND>> s_receivers;
		return s_receivers.Get();
	}

	LRESULT CALLBACK ReceiverProcedure(const HWND i_window, const UINT i_message, const WPARAM i_wParam, const LPARAM i_lParam)
	{
		if (i_message == s_sentCallMessage)
		{
			const auto* const sent = reinterpret_cast<const sSentCall*>(i_lParam);
			sent->call(sent->context);
			++t_sentCallsRun;
			// Tells the sender that the call ran: a send that fails returns 0
			return 1;
		}
		return ::DefWindowProcW(i_window, i_message, i_wParam, i_lParam);
	}

	HINSTANCE GetThisModule()
	{
		HMODULE module = nullptr;
		::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
			reinterpret_cast<LPCWSTR>(&ReceiverProcedure), &module);
		return module;
	}

	// The calling thread's receiver window, made on first use; Windows destroys it when the
	// thread ends, and a send to it then fails
	HWND GetOwnReceiver()
	{
		if (t_receiver && ::IsWindow(t_receiver))
		{
			return t_receiver;
		}
		static const ATOM s_class = []
		{
			WNDCLASSEXW windowClass{};
			windowClass.cbSize = sizeof(windowClass);
			windowClass.lpfnWndProc = ReceiverProcedure;
			windowClass.hInstance = GetThisModule();
			windowClass.lpszClassName = s_receiverClassName;
			return ::RegisterClassExW(&windowClass);
		}();
		if (s_class == 0)
		{
			return nullptr;
		}
		const HWND receiver = ::CreateWindowExW(0, MAKEINTATOM(s_class), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetThisModule(), nullptr);
		if (!receiver)
		{
			return nullptr;
		}
		t_receiver = receiver;
		::AcquireSRWLockExclusive(&s_receiverLock);
		GetReceivers()[::GetCurrentThreadId()] = receiver;
		::ReleaseSRWLockExclusive(&s_receiverLock);
		return receiver;
	}

	struct sThreadStart
	{
		tThreadProcedure procedure = nullptr;
		void* argument = nullptr;
	};

	unsigned __stdcall ThreadEntry(void* const i_start)
	{
		const sThreadStart start = *static_cast<const sThreadStart*>(i_start);
		delete static_cast<sThreadStart*>(i_start);
		// Returning ends the thread through _endthreadex with this exit code
		return start.procedure(start.argument);
	}
}

// Events
//=======

quellon::Platform::tEvent quellon::Platform::CreateEvent(const bool i_manualReset, const bool i_initiallySignaled)
{
	QUELLON_INJECT_FAULT("CreateEvent", ERROR_NOT_ENOUGH_MEMORY, nullptr);
	return reinterpret_cast<tEvent>(::CreateEventW(nullptr, i_manualReset ? TRUE : FALSE, i_initiallySignaled ? TRUE : FALSE, nullptr));
}

bool quellon::Platform::SetEvent(const tEvent i_event)
{
	return ::SetEvent(ToHandle(i_event)) != FALSE;
}

bool quellon::Platform::CloseEvent(const tEvent i_event)
{
	return ::CloseHandle(ToHandle(i_event)) != FALSE;
}

quellon::Platform::eWaitResult quellon::Platform::WaitForEvent(const tEvent i_event, const std::uint32_t i_timeoutMilliseconds)
{
	return ToWaitResult(::WaitForSingleObject(ToHandle(i_event), (i_timeoutMilliseconds == Infinite) ? INFINITE : i_timeoutMilliseconds));
}

quellon::Platform::eWaitResult quellon::Platform::WaitForEventOrSentMessage(const tEvent i_event, const std::uint32_t i_timeoutMilliseconds)
{
	const HANDLE handle = ToHandle(i_event);
	// MWMO_INPUTAVAILABLE: a sent message that is already waiting counts too, not only new ones
	const DWORD result = ::MsgWaitForMultipleObjectsEx(1, &handle, (i_timeoutMilliseconds == Infinite) ? INFINITE : i_timeoutMilliseconds,
		QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
	if (result == WAIT_OBJECT_0 + 1)
	{
		return eWaitResult::SentMessage;
	}
	return ToWaitResult(result);
}

// Threads
//========

quellon::Platform::tThread quellon::Platform::StartThread(const tThreadProcedure i_procedure, void* const i_argument)
{
	QUELLON_INJECT_FAULT("StartThread", ERROR_NOT_ENOUGH_MEMORY, nullptr);
	if (!i_procedure)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	sThreadStart* const start = new (std::nothrow) sThreadStart{ i_procedure, i_argument };
	if (!start)
	{
		::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return nullptr;
	}
	// The C runtime keeps the system's code of a failed start in its own Windows error code
	// (msvcrt.dll, MinGW's C runtime, has _doserrno but not _set_doserrno / _get_doserrno)
	_doserrno = 0;
	unsigned int threadId = 0;
	const std::uintptr_t thread = ::_beginthreadex(nullptr, 0, ThreadEntry, start, 0, &threadId);
	if (thread == 0)
	{
		unsigned long error = _doserrno;
		if (error == 0)
		{
			error = (errno == EAGAIN) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
		}
		delete start;
		::SetLastError(static_cast<DWORD>(error));
		return nullptr;
	}
	return reinterpret_cast<tThread>(thread);
}

quellon::Platform::eWaitResult quellon::Platform::WaitForThread(const tThread i_thread, const std::uint32_t i_timeoutMilliseconds)
{
	return ToWaitResult(::WaitForSingleObject(ToHandle(i_thread), (i_timeoutMilliseconds == Infinite) ? INFINITE : i_timeoutMilliseconds));
}

bool quellon::Platform::CloseThread(const tThread i_thread)
{
	return ::CloseHandle(ToHandle(i_thread)) != FALSE;
}

bool quellon::Platform::TerminateThread(const tThread i_thread, const std::uint32_t i_exitCode)
{
	return ::TerminateThread(ToHandle(i_thread), i_exitCode) != FALSE;
}

bool quellon::Platform::GetThreadExitCode(const tThread i_thread, std::uint32_t& o_exitCode)
{
	// An exit code of STILL_ACTIVE (259) is ambiguous, so ask whether the thread has ended first
	const DWORD state = ::WaitForSingleObject(ToHandle(i_thread), 0);
	if (state == WAIT_TIMEOUT)
	{
		::SetLastError(ERROR_BUSY);
		return false;
	}
	if (state != WAIT_OBJECT_0)
	{
		return false;
	}
	DWORD exitCode = 0;
	if (!::GetExitCodeThread(ToHandle(i_thread), &exitCode))
	{
		return false;
	}
	o_exitCode = static_cast<std::uint32_t>(exitCode);
	return true;
}

// Calls sent between threads
//===========================

quellon::Platform::tThreadId quellon::Platform::GetCurrentThreadId()
{
	// A thread that has an id can be sent to
	GetOwnReceiver();
	return static_cast<tThreadId>(::GetCurrentThreadId());
}

bool quellon::Platform::SendToThread(const tThreadId i_receiver, const tSentCall i_call, void* const i_context)
{
	if (!i_call)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return false;
	}
	if (i_receiver == static_cast<tThreadId>(::GetCurrentThreadId()))
	{
		::SetLastError(ERROR_POSSIBLE_DEADLOCK);
		return false;
	}
	HWND receiver = nullptr;
	::AcquireSRWLockShared(&s_receiverLock);
	const auto& receivers = GetReceivers();
	if (const auto found = receivers.find(static_cast<DWORD>(i_receiver)); found != receivers.end())
	{
		receiver = found->second;
	}
	::ReleaseSRWLockShared(&s_receiverLock);
	if (!receiver)
	{
		::SetLastError(ERROR_INVALID_THREAD_ID);
		return false;
	}
	// A receiver that has ended (its window went with it) or whose id now names another thread
	DWORD processId = 0;
	if (::GetWindowThreadProcessId(receiver, &processId) != static_cast<DWORD>(i_receiver))
	{
		::SetLastError(ERROR_INVALID_THREAD_ID);
		return false;
	}
	sSentCall sent{ i_call, i_context };
	::SetLastError(0);
	if (::SendMessageW(receiver, s_sentCallMessage, 0, reinterpret_cast<LPARAM>(&sent)) != 1)
	{
		if (::GetLastError() == 0)
		{
			::SetLastError(ERROR_INVALID_THREAD_ID);
		}
		return false;
	}
	return true;
}

std::uint32_t quellon::Platform::DispatchSentMessages()
{
	const std::uint32_t before = t_sentCallsRun;
	// A peek runs every message that other threads have sent to this one; with this filter it
	// leaves posted messages and input where they are
	MSG message;
	::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
	return t_sentCallsRun - before;
}

bool quellon::Platform::HasSentMessages()
{
	return (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0;
}

/*
 * Runs a function on a new platform thread and owns that thread's handle. Start puts the function
 * and the user data in a struct on its own stack, passes its address to ThreadProcedure and blocks
 * on the struct's event until the new thread has taken its copies. WaitForExit closes the handle
 * once the thread has ended, and Close gives it back without waiting.
 */
#include "Engine/Foundation/Sync/cThread.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Foundation/UserMessage.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Types.h"

#include <utility>

namespace
{
	std::string GetErrorText()
	{
		return quellon::System::GetLastErrorText(quellon::Platform::GetLastError());
	}
}

std::uint32_t quellon::Sync::ThreadProcedure(void* const i_startData)
{
	sThreadStartData& startData = *static_cast<sThreadStartData*>(i_startData);
	// Copied rather than referenced, because the struct lives on Start's stack and Start may
	// return as soon as the signal below goes out.
	cThread::tFunction function = startData.function;
	void* const userData = startData.userData;
	// From here on the start data may be gone
	if (startData.dataExtractedEvent.Signal().IsFailure())
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to signal that a new thread had extracted its thread data");
		return 0;
	}
	// Calling an empty std::function would throw, so a thread without a function just ends with 1.
	if (function)
	{
		function(userData);
	}
	return 1;
}

quellon::Sync::cThread::~cThread()
{
	// Nothing here waits for the function to finish; an owner whose user data must outlive the
	// thread calls WaitForExit first.
	static_cast<void>(Close());
}

quellon::cResultCode quellon::Sync::cThread::Start(void* const i_userData, tFunction i_function)
{
	// The handle stays set after the function has returned, until WaitForExit or Close clears it,
	// so a finished thread still counts as running here.
	if (m_thread)
	{
		Log::Error("An attempt was made to start a thread that was already running");
		return ResultCodes::Failure;
	}
	cResultCode result;
	{
		sThreadStartData startData;
		startData.function = std::move(i_function);
		startData.userData = i_userData;
		result = startData.dataExtractedEvent.Create(eResetType::Manual, eInitialState::NonSignaled);
		if (result.IsFailure())
		{
			Log::Error("A thread couldn't be started because " QUELLON_PLATFORM_NAME " failed to create a thread data extraction event");
			return result;
		}
		// Cleared so that an old error can't be taken for this call's: a 0 read after a failed
		// start means that no reason was given.
		Platform::SetLastError(0);
		m_thread = Platform::StartThread(ThreadProcedure, &startData);
		if (!m_thread)
		{
			const std::uint32_t error = Platform::GetLastError();
			if (error == 0)
			{
				Log::Error(QUELLON_PLATFORM_NAME " failed to start a thread for an unknown reason");
			}
			else
			{
				Log::Error(QUELLON_PLATFORM_NAME " failed to start a thread: %s", System::GetLastErrorText(error).c_str());
			}
			return ResultCodes::Failure;
		}
		// Keeps startData alive while the new thread reads it; returning earlier would leave that
		// thread with a pointer into a dead stack frame.
		result = startData.dataExtractedEvent.Wait(NoTimeOut);
		if (result.IsFailure())
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to wait for a new thread to extract thread data, and so the new thread must be forcibly terminated");
			UserMessage::Show("Something unexpected went wrong when creating a new thread,  and the application is now in an unstable state and may crash or show unpredictable behavior.");
			// Attempted before the block ends, since the thread might still use startData, which
			// is destroyed there. The handle is kept, and Close still has to give it back.
			if (!Platform::TerminateThread(m_thread, 0))
			{
				Log::Error(QUELLON_PLATFORM_NAME " failed to forcibly terminate the new thread: %s", GetErrorText().c_str());
			}
		}
		// The start data (its event and its copy of the function) goes away here
	}
	return result;
}

quellon::cResultCode quellon::Sync::cThread::WaitForExit(const std::uint32_t i_timeoutMilliseconds)
{
	if (!m_thread)
	{
		return ResultCodes::Success;
	}
	switch (Platform::WaitForThread(m_thread, i_timeoutMilliseconds))
	{
	case Platform::eWaitResult::Signaled:
		// The handle goes back as soon as the thread has exited, so a second WaitForExit finds
		// none and succeeds at once. A failed close makes this call fail although the thread did
		// end.
		return Close();
	case Platform::eWaitResult::TimedOut:
		return ResultCodes::TimedOut;
	case Platform::eWaitResult::Failed:
		Log::Error(QUELLON_PLATFORM_NAME " failed waiting for a thread to exit: %s", GetErrorText().c_str());
		return ResultCodes::Failure;
	default:
		Log::Error(QUELLON_PLATFORM_NAME " failed waiting for a thread to exit due to an unknown reason (this should never happen)");
		return ResultCodes::Failure;
	}
}

quellon::cResultCode quellon::Sync::cThread::Close()
{
	cResultCode result = ResultCodes::Success;
	if (m_thread)
	{
		if (!Platform::CloseThread(m_thread))
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to close a thread handle: %s", GetErrorText().c_str());
			result = ResultCodes::Failure;
		}
		m_thread = nullptr;
	}
	return result;
}

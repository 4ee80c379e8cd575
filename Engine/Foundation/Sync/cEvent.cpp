/*
 * Wraps one platform event handle: Create obtains it, the waits and Signal work on it, and Close,
 * which the destructor also runs, gives it back. Platform wait results become result codes here: a
 * time-out has its own code and isn't logged, while a failed wait is logged and becomes Failure.
 * Either wait needs a successful Create first; without a handle it logs and fails before it
 * reaches the platform.
 */
#include "Engine/Foundation/Sync/cEvent.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Types.h"

#include <chrono>

namespace
{
	std::string GetErrorText()
	{
		return quellon::System::GetLastErrorText(quellon::Platform::GetLastError());
	}

	// Takes the wait results that are neither a signal nor a time-out. The last error is read only
	// for Failed, the one result that reports a system error.
	quellon::cResultCode LogFailedWait(const quellon::Platform::eWaitResult i_result)
	{
		if (i_result == quellon::Platform::eWaitResult::Failed)
		{
			quellon::Log::Error(QUELLON_PLATFORM_NAME " failed waiting for an event: %s", GetErrorText().c_str());
		}
		else
		{
			quellon::Log::Error(QUELLON_PLATFORM_NAME " failed waiting for an event due to an unknown reason (this should never happen)");
		}
		return quellon::ResultCodes::Failure;
	}
}

quellon::Sync::cEvent::~cEvent()
{
	Close();
}

quellon::cResultCode quellon::Sync::cEvent::Create(const eResetType i_resetType, const eInitialState i_initialState)
{
	m_event = Platform::CreateEvent(i_resetType == eResetType::Manual, i_initialState == eInitialState::Signaled);
	if (!m_event)
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to create an event: %s", GetErrorText().c_str());
		return ResultCodes::Failure;
	}
	return ResultCodes::Success;
}

quellon::cResultCode quellon::Sync::cEvent::Wait(const std::uint32_t i_timeoutMilliseconds)
{
	if (!m_event)
	{
		Log::Error("An attempt was made to wait for an event that hadn't been initialized");
		return ResultCodes::Failure;
	}
	const Platform::eWaitResult result = Platform::WaitForEvent(m_event, i_timeoutMilliseconds);
	switch (result)
	{
	case Platform::eWaitResult::Signaled: return ResultCodes::Success;
	case Platform::eWaitResult::TimedOut: return ResultCodes::TimedOut;
	default: return LogFailedWait(result);
	}
}

quellon::cResultCode quellon::Sync::cEvent::WaitWhileHandlingSentMessages(const std::uint32_t i_timeoutMilliseconds)
{
	if (!m_event)
	{
		Log::Error("An attempt was made to wait for an event that hadn't been initialized");
		return ResultCodes::Failure;
	}
	const bool hasTimeOut = (i_timeoutMilliseconds != NoTimeOut);
	// Set once, before the loop, so a stream of sent messages can't stretch the wait: with 100 ms
	// given and a message handled after 30, the next pass waits about 70. Without a time-out this
	// value goes unread.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(hasTimeOut ? i_timeoutMilliseconds : 0u);
	std::uint32_t timeout = i_timeoutMilliseconds;
	while (true)
	{
		const Platform::eWaitResult result = Platform::WaitForEventOrSentMessage(m_event, timeout);
		switch (result)
		{
		case Platform::eWaitResult::Signaled: return ResultCodes::Success;
		case Platform::eWaitResult::TimedOut: return ResultCodes::TimedOut;
		// Leaves only the switch, so the messages are dispatched below and the loop waits again.
		case Platform::eWaitResult::SentMessage: break;
		default: return LogFailedWait(result);
		}
		Platform::DispatchSentMessages();
		// What was sent ended the program's loop: stop waiting for something that may never come
		if (Platform::IsQuitPending())
		{
			return ResultCodes::TimedOut;
		}
		if (hasTimeOut)
		{
			// Rounded up, so 0.4 ms left waits 1 ms instead of ending early. A deadline already
			// passed gives 0, where a negative count cast to unsigned would become a huge
			// time-out.
			const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
			timeout = (remaining > 0) ? static_cast<std::uint32_t>(remaining) : 0u;
		}
	}
}

quellon::cResultCode quellon::Sync::cEvent::Signal()
{
	if (!Platform::SetEvent(m_event))
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to signal an event: %s", GetErrorText().c_str());
		return ResultCodes::Failure;
	}
	return ResultCodes::Success;
}

void quellon::Sync::cEvent::Close()
{
	if (m_event)
	{
		if (!Platform::CloseEvent(m_event))
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to close an event handle: %s", GetErrorText().c_str());
		}
		// Cleared even when closing failed, so a later Close, such as the destructor's, doesn't
		// use the same handle twice.
		m_event = nullptr;
	}
}

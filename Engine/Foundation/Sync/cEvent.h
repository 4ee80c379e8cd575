#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/Threads.h"

#include <cstdint>

namespace quellon::Sync
{
	enum class eResetType : std::uint8_t
	{
		Automatic = 0,
		Manual = 1,
	};
	enum class eInitialState : std::uint8_t
	{
		NonSignaled = 0,
		Signaled = 1,
	};

	inline constexpr std::uint32_t NoTimeOut = 0xFFFFFFFFu;

	// An event that one thread signals and another waits for. Constant-initialized, so an event in
	// static storage can be used at any point of start-up.
	class cEvent
	{
	public:
		constexpr cEvent() noexcept = default;
		~cEvent();
		cEvent(const cEvent&) = delete;
		cEvent& operator=(const cEvent&) = delete;

		cResultCode Create(eResetType i_resetType, eInitialState i_initialState);
		// Success when signaled, ResultCodes::TimedOut (not logged) when the time-out passed first
		cResultCode Wait(std::uint32_t i_timeoutMilliseconds);
		// As Wait, but on the thread that owns windows: messages that other threads send to it are
		// handled while it waits, so a synchronous send can never deadlock against this wait.
		// Returns early with ResultCodes::TimedOut when handling them posted a quit.
		cResultCode WaitWhileHandlingSentMessages(std::uint32_t i_timeoutMilliseconds);
		cResultCode Signal();
		void Close();

	private:
		Platform::tEvent m_event = nullptr;
	};
}

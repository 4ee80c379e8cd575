#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Platform/Threads.h"

#include <cstdint>
#include <functional>

namespace quellon::Sync
{
	// A thread that runs a function with a user-data pointer
	class cThread
	{
	public:
		using tFunction = std::function<void(void*)>;

		cThread() noexcept = default;
		~cThread();
		cThread(const cThread&) = delete;
		cThread& operator=(const cThread&) = delete;

		// Returns once the new thread holds its own copies of the function and the user data
		cResultCode Start(void* i_userData, tFunction i_function);
		// ResultCodes::TimedOut (not logged) keeps the handle
		cResultCode WaitForExit(std::uint32_t i_timeoutMilliseconds);
		cResultCode Close();
		bool IsRunning() const noexcept { return m_thread != nullptr; }

	private:
		Platform::tThread m_thread = nullptr;
	};

	// Built by cThread::Start on its own stack; valid only until Start returns
	struct sThreadStartData
	{
		cThread::tFunction function;
		void* userData = nullptr;
		// The new thread signals it once it holds its own copies of function and userData
		cEvent dataExtractedEvent;
	};

	// What every thread runs first: takes its copies, signals, runs the function. The exit code is
	// 1 after the function returned, 0 when the signal failed (the function then doesn't run).
	std::uint32_t ThreadProcedure(void* i_startData);
}

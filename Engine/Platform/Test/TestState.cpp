/*
 * Keeps the lock that the test backend's state shares and the failures that a test arms, one slot
 * per operation. FailNextCall fills a slot, replacing what was armed there, and the next
 * TakeArmedFailure for it empties it and sets the last error. Reset clears the slots and then runs
 * each concern's own reset.
 */
#include "Engine/Platform/Test/TestState.h"

#include "Engine/Platform/Resources.h"

#include <array>

namespace
{
	struct sArmedFailure
	{
		bool isArmed = false;
		std::uint32_t errorCode = 0;
	};
	constexpr std::size_t s_operationCount = static_cast<std::size_t>(quellon::Platform::Test::eOperation::QueryPerformanceFrequency) + 1;
	std::array<sArmedFailure, s_operationCount> s_armedFailures;
}

std::mutex& quellon::Platform::Test::GetLock()
{
	static std::mutex s_lock;
	return s_lock;
}

void quellon::Platform::Test::FailNextCall(const eOperation i_operation, const std::uint32_t i_errorCode)
{
	std::lock_guard lock(GetLock());
	s_armedFailures[static_cast<std::size_t>(i_operation)] = { true, i_errorCode };
}

bool quellon::Platform::Test::TakeArmedFailure(const eOperation i_operation)
{
	std::uint32_t errorCode = 0;
	{
		std::lock_guard lock(GetLock());
		auto& armed = s_armedFailures[static_cast<std::size_t>(i_operation)];
		if (!armed.isArmed)
		{
			return false;
		}
		armed.isArmed = false;
		errorCode = armed.errorCode;
	}
	SetLastError(errorCode);
	return true;
}

void quellon::Platform::Test::Reset()
{
	{
		// Released before the resets below, which lock it themselves: std::mutex isn't recursive.
		std::lock_guard lock(GetLock());
		s_armedFailures = {};
	}
	ResetWindows();
	ResetMessages();
	ResetKeyboard();
	ResetPads();
	ResetTime();
	// The icon table is the platform layer's own (Engine/Platform/Resources.cpp)
	SetIconResources(nullptr, 0);
	ResetMessageBoxes();
}

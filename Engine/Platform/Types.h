#pragma once

#include <cstdint>

// The platform layer: the only code that includes system headers lives below Engine/Platform/.
// Everything above it sees these opaque handles and plain values.
namespace quellon::Platform
{
	struct sWindow;
	using tWindow = sWindow*;
	using tAtom = std::uint16_t;
	using tInstance = void*;

	struct sRect
	{
		std::int32_t left = 0, top = 0, right = 0, bottom = 0;
	};

	// Waits that take milliseconds use this for "no time-out"
	inline constexpr std::uint32_t Infinite = 0xFFFFFFFFu;

	// The calling thread's last error, set by a failing platform call (an errno value, or one of
	// the codes below); System::GetLastErrorText turns it into text.
	std::uint32_t GetLastError();
	void SetLastError(std::uint32_t i_error);

	// Codes for failures that have no errno value of their own
	namespace ErrorCodes
	{
		inline constexpr std::uint32_t NoDisplay = 0x20000001u;         // no X display could be opened
		inline constexpr std::uint32_t ClassAlreadyExists = 0x20000002u;
		inline constexpr std::uint32_t ClassDoesNotExist = 0x20000003u;
		inline constexpr std::uint32_t InvalidWindowHandle = 0x20000004u;
		inline constexpr std::uint32_t ClassHasWindows = 0x20000005u;
		inline constexpr std::uint32_t XRequestFailed = 0x20000006u;    // the X server refused a request
		inline constexpr std::uint32_t DisplayConnectionClosed = 0x20000007u;    // the X server ended or dropped the connection
		inline constexpr std::uint32_t InvalidVersion = 0x20002095u;    // GL context: version refused
		inline constexpr std::uint32_t InvalidProfile = 0x20002096u;    // GL context: profile refused
	}
}

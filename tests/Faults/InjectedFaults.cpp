// The failures that the test build of the program (quellon-faults) injects, read from the
// environment variable QUELLON_FAULTS: a comma-separated list of
//
//     operation[:n][=errorCode]
//
// where the n-th call of the operation (1 by default) fails, with the error code given or the
// hook's own. Operations are the platform calls that carry a hook (QueryPerformanceFrequency,
// RegisterWindowClass, CreateWindow, GetWindowRect, GetClientRect, MoveWindow, GetGlProcAddress,
// LoadOpenGlLibrary, CreateEvent, StartThread) and glBufferData: that one is handed out wrapped,
// and its n-th call asks OpenGL for a buffer of negative size, so OpenGL itself reports the error.
// A name that isn't one of these ends the program at once, so a mistyped fault can't pass for a
// start-up that survived it.
#include "Engine/Platform/FaultInjection.h"

#include "Engine/Platform/OpenGlHeaders.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	constexpr std::string_view s_operations[] = { "QueryPerformanceFrequency", "RegisterWindowClass", "CreateWindow", "GetWindowRect",
		"GetClientRect", "MoveWindow", "GetGlProcAddress", "LoadOpenGlLibrary", "CreateEvent", "StartThread", "glBufferData" };

	struct sFault
	{
		std::string operation;
		unsigned long failingCall = 1;
		std::uint32_t errorCode = 0;
		unsigned long callCount = 0;
	};

	std::mutex s_mutex;
	std::vector<sFault> s_faults;
	bool s_isRead = false;

	[[noreturn]] void RejectFaults(const std::string& i_reason)
	{
		std::fprintf(stderr, "QUELLON_FAULTS: %s\n", i_reason.c_str());
		std::fflush(stderr);
		std::abort();
	}

	// Under s_mutex
	void ReadFaults()
	{
		if (s_isRead)
		{
			return;
		}
		s_isRead = true;
		const char* const value = std::getenv("QUELLON_FAULTS");
		std::string_view rest = value ? value : "";
		while (!rest.empty())
		{
			const auto comma = rest.find(',');
			std::string item(rest.substr(0, comma));
			rest = (comma == std::string_view::npos) ? std::string_view{} : rest.substr(comma + 1);
			sFault fault;
			if (const auto equals = item.find('='); equals != std::string::npos)
			{
				char* end = nullptr;
				fault.errorCode = static_cast<std::uint32_t>(std::strtoul(item.c_str() + equals + 1, &end, 0));
				if ((end == item.c_str() + equals + 1) || (*end != '\0'))
				{
					RejectFaults("bad error code in \"" + item + "\"");
				}
				item.resize(equals);
			}
			if (const auto colon = item.find(':'); colon != std::string::npos)
			{
				char* end = nullptr;
				fault.failingCall = std::strtoul(item.c_str() + colon + 1, &end, 10);
				if ((end == item.c_str() + colon + 1) || (*end != '\0') || (fault.failingCall == 0))
				{
					RejectFaults("bad call number in \"" + item + "\"");
				}
				item.resize(colon);
			}
			bool isKnown = false;
			for (const auto operation : s_operations)
			{
				isKnown = isKnown || (operation == item);
			}
			if (!isKnown)
			{
				RejectFaults("no hook for \"" + item + "\"");
			}
			fault.operation = item;
			s_faults.push_back(fault);
		}
	}

	bool IsFailingCall(const char* const i_operation, std::uint32_t& o_errorCode)
	{
		std::lock_guard lock(s_mutex);
		ReadFaults();
		bool isFailing = false;
		for (auto& fault : s_faults)
		{
			if (fault.operation == i_operation)
			{
				// Every armed fault of the operation counts each call
				if (++fault.callCount == fault.failingCall)
				{
					isFailing = true;
					o_errorCode = fault.errorCode;
				}
			}
		}
		return isFailing;
	}

	bool IsArmed(const char* const i_operation)
	{
		std::lock_guard lock(s_mutex);
		ReadFaults();
		for (const auto& fault : s_faults)
		{
			if (fault.operation == i_operation)
			{
				return true;
			}
		}
		return false;
	}

	using tBufferData = void(APIENTRY*)(GLenum, std::ptrdiff_t, const void*, GLenum);
	tBufferData s_realBufferData = nullptr;

	void APIENTRY FailingBufferData(const GLenum i_target, const std::ptrdiff_t i_size, const void* const i_data, const GLenum i_usage)
	{
		std::uint32_t unused = 0;
		// A negative size is refused with GL_INVALID_VALUE and leaves the buffer without storage
		s_realBufferData(i_target, IsFailingCall("glBufferData", unused) ? -1 : i_size, i_data, i_usage);
	}
}

bool quellon::Platform::Faults::ShouldFail(const char* const i_operation, std::uint32_t& o_errorCode)
{
	return IsFailingCall(i_operation, o_errorCode);
}

quellon::Platform::Faults::tFunction quellon::Platform::Faults::WrapGlFunction(const char* const i_name, const tFunction i_real)
{
	if ((std::strcmp(i_name, "glBufferData") == 0) && IsArmed("glBufferData"))
	{
		s_realBufferData = reinterpret_cast<tBufferData>(i_real);
		return reinterpret_cast<tFunction>(&FailingBufferData);
	}
	return i_real;
}

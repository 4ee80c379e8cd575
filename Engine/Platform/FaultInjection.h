#pragma once

// Failures on demand for the whole program, for tests only. The backends' sources carry these hooks,
// but they expand to nothing unless QUELLON_FAULT_INJECTION is defined, which only the test build of
// the program (tests/Faults) does: the shipping program has no trace of them.
//
// QUELLON_INJECT_FAULT(operation, errorCode, failedResult) at the top of a platform call makes that
// call fail (last error set, failed result returned) when the test armed it. QUELLON_WRAP_GL_FUNCTION
// lets the test hand out its own version of an OpenGL function that the engine looks up by name.
#if defined(QUELLON_FAULT_INJECTION)

#include "Engine/Platform/Types.h"

namespace quellon::Platform::Faults
{
	// Whether this call of the operation is one that was armed to fail; o_errorCode, when not 0,
	// replaces the hook's own error code
	bool ShouldFail(const char* i_operation, std::uint32_t& o_errorCode);
	// The function to hand out for a name: the real one, or a test's wrapper around it
	using tFunction = void (*)();
	tFunction WrapGlFunction(const char* i_name, tFunction i_real);
}

#define QUELLON_INJECT_FAULT(i_operation, i_errorCode, i_failedResult) \
	do \
	{ \
		std::uint32_t injectedError = 0; \
		if (::quellon::Platform::Faults::ShouldFail(i_operation, injectedError)) \
		{ \
			::quellon::Platform::SetLastError((injectedError != 0) ? injectedError : static_cast<std::uint32_t>(i_errorCode)); \
			return i_failedResult; \
		} \
	} while (false)
#define QUELLON_WRAP_GL_FUNCTION(i_name, io_address) \
	io_address = reinterpret_cast<decltype(io_address)>(::quellon::Platform::Faults::WrapGlFunction(i_name, reinterpret_cast<::quellon::Platform::Faults::tFunction>(io_address)))

#else

#define QUELLON_INJECT_FAULT(i_operation, i_errorCode, i_failedResult) static_cast<void>(0)
#define QUELLON_WRAP_GL_FUNCTION(i_name, io_address) static_cast<void>(0)

#endif

#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// The fixed-size formatting that the log and the message boxes share: one 512-byte buffer on the
// caller's stack, so formatting shares nothing between threads and a message holds 511 characters.
namespace quellon::Formatting
{
	inline constexpr std::size_t BufferSize = 512;
	using tBuffer = char[BufferSize];

	enum class eOutcome
	{
		Fits,
		TooLong,
		EncodingError,
	};

	// Formats with vsnprintf; o_count is the length that the whole message would have
	eOutcome Format(tBuffer& o_buffer, const char* i_format, std::va_list i_arguments, int& o_count) __attribute__((format(printf, 2, 0)));

	// The text that stands in for a message that didn't fit or didn't format. i_bufferName says
	// whose buffer it was ("logging buffer", "user output buffer").
	std::string MakeReplacementText(eOutcome i_outcome, const tBuffer& i_buffer, const char* i_format, int i_count, const char* i_bufferName);
}

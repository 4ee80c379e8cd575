/*
 * Format fills the caller's buffer and classifies the outcome, from which MakeReplacementText
 * builds a text that says what went wrong.
 */
#include "Engine/Foundation/FormattingBuffer.h"

#include <cstdio>

quellon::Formatting::eOutcome quellon::Formatting::Format(tBuffer& o_buffer, const char* const i_format, std::va_list i_arguments, int& o_count)
{
	o_count = std::vsnprintf(o_buffer, BufferSize, i_format, i_arguments);
	if (o_count < 0)
	{
		// The contents can't be relied on after an error; this makes them an empty string.
		o_buffer[0] = '\0';
		return eOutcome::EncodingError;
	}
	// The count excludes the terminator: 511 fits, 512 is too long.
	return (static_cast<std::size_t>(o_count) < BufferSize) ? eOutcome::Fits : eOutcome::TooLong;
}

std::string quellon::Formatting::MakeReplacementText(const eOutcome i_outcome, const tBuffer& i_buffer, const char* const i_format, const int i_count, const char* const i_bufferName)
{
	std::string text;
	if (i_outcome == eOutcome::EncodingError)
	{
		text = "ENCODING ERROR! Unformatted message was:\n\t";
		text += i_format ? i_format : "";
	}
	else if (i_outcome == eOutcome::TooLong)
	{
		text = "FORMATTING ERROR! (The internal ";
		text += i_bufferName;
		text += " of size ";
		text += std::to_string(BufferSize);
		text += " was not big enough to hold the formatted message of length ";
		// Plus 1 for the terminator, to compare with BufferSize; widened first so that INT_MAX
		// can't overflow.
		text += std::to_string(static_cast<long long>(i_count) + 1);
		text += ".) Cut-off message is:\n\t";
		text += i_buffer;
	}
	else
	{
		text = i_buffer;
	}
	return text;
}

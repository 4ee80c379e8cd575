#pragma once

// What the platform's own parts of the program's texts look like, for expectations that hold on
// Linux and Windows alike: messages name the platform (QUELLON_PLATFORM_NAME), and the log's line
// ends are the platform's own
#include "Engine/Platform/PlatformName.h"

#include <string>
#include <string_view>

namespace quellon::Tests
{
#ifdef _WIN32
	inline constexpr std::string_view LogLineEnd = "\r\n";
#else
	inline constexpr std::string_view LogLineEnd = "\n";
#endif

	// The text with each line break as the log writes it
	inline std::string WithLogLineEnds(const std::string_view i_text)
	{
		std::string text;
		for (const char character : i_text)
		{
			if (character == '\n')
			{
				text += LogLineEnd;
			}
			else
			{
				text += character;
			}
		}
		return text;
	}

	// The log's text with its line ends as plain line breaks, for reading it line by line
	inline std::string WithoutLogLineEnds(const std::string_view i_text)
	{
		std::string text;
		for (std::size_t position = 0; position < i_text.size();)
		{
			if (i_text.substr(position, LogLineEnd.size()) == LogLineEnd)
			{
				text += '\n';
				position += LogLineEnd.size();
			}
			else
			{
				text += i_text[position++];
			}
		}
		return text;
	}
}

#pragma once

// Expectations on a log read back with ReadTextLines: lines that must appear in a given order, with
// anything between them. Header-only, since the support library itself does not link GoogleTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	namespace Detail
	{
		template <typename tIsMatch>
		void ExpectInOrder(const std::vector<std::string>& i_log, const std::vector<std::string>& i_texts, const tIsMatch& i_isMatch,
			const char* const i_what)
		{
			auto from = i_log.begin();
			for (const auto& text : i_texts)
			{
				const auto found = std::find_if(from, i_log.end(), [&](const std::string& i_line) { return i_isMatch(i_line, text); });
				EXPECT_NE(found, i_log.end()) << "no line (in this order) " << i_what << text;
				if (found != i_log.end())
				{
					from = found + 1;
				}
			}
		}
	}

	// Each text is a whole line of the log, found after the line found for the text before it
	inline void ExpectLinesInOrder(const std::vector<std::string>& i_log, const std::vector<std::string>& i_lines)
	{
		Detail::ExpectInOrder(i_log, i_lines, [](const std::string& i_line, const std::string& i_text) { return i_line == i_text; }, "equal to: ");
	}

	// Each text starts a line of the log, after the line found for the text before it
	inline void ExpectLineStartsInOrder(const std::vector<std::string>& i_log, const std::vector<std::string>& i_starts)
	{
		Detail::ExpectInOrder(i_log, i_starts, [](const std::string& i_line, const std::string& i_text) { return i_line.rfind(i_text, 0) == 0; },
			"starting with: ");
	}
}

#pragma once

#include <string_view>

namespace quellon
{
	// Hears each line that the rules write, whole, before the log takes it (the log cuts a line
	// that passes its limit): what a transcript is made of
	class iRuleLineSink
	{
	public:
		virtual void OnRuleLine(std::string_view i_line) = 0;

	protected:
		~iRuleLineSink() = default;
	};
}

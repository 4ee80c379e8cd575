#pragma once

#include <string_view>

namespace quellon
{
	// Takes the log's lines in place of its file, for a program that shows them its own way
	// (Log::SetLineSink). Called with the log's lock held, on whichever thread logs.
	class iLogLineSink
	{
	public:
		virtual void OnLogLine(std::string_view i_line) = 0;

	protected:
		~iLogLineSink() = default;
	};
}

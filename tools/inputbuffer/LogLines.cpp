/*
 * Installs itself as the log's line sink on construction and clears the sink on destruction.
 */
#include "tools/inputbuffer/LogLines.h"

#include "Engine/Foundation/Log.h"

namespace quellon
{
	cLogLines::cLogLines()
	{
		Log::SetLineSink(this);
	}

	cLogLines::~cLogLines()
	{
		Log::SetLineSink(nullptr);
	}

	void cLogLines::OnLogLine(const std::string_view i_line)
	{
		if (isKeeping)
		{
			lines.emplace_back(i_line);
		}
	}
}

#pragma once

#include "Engine/Foundation/iLogLineSink.h"

#include <string>
#include <string_view>
#include <vector>

namespace quellon
{
	// While it lives, the game's log lines come here instead of a quellon.log: the tool shows the
	// loader's messages itself and needs no file or folder for them. Lines are kept until
	// StopKeeping, and dropped after it (the rules log every rule line too, and a long replay's
	// would outgrow any memory).
	class cLogLines final : public iLogLineSink
	{
	public:
		cLogLines();
		~cLogLines();
		cLogLines(const cLogLines&) = delete;
		cLogLines& operator=(const cLogLines&) = delete;

		void OnLogLine(std::string_view i_line) override;
		void StopKeeping() { isKeeping = false; }
		const std::vector<std::string>& GetLines() const { return lines; }

	private:
		std::vector<std::string> lines;
		bool isKeeping = true;
	};
}

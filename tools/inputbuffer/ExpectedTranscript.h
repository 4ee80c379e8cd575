#pragma once

#include "tools/inputbuffer/SessionRun.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellon
{
	// An expected transcript read a line at a time beside the replay, compared as the rules write
	// their lines: the tool holds one line of each, whatever the size of either. Its lines end in
	// LF or CR LF; blank lines after its last are an editor's habit and match nothing.
	class cExpectedTranscript final : public iTranscriptSink
	{
	public:
		// Where the two first differ; no text for the side that had ended there
		struct sDifference
		{
			std::size_t lineNumber = 0;
			std::optional<std::string> expected, actual;
		};

		cExpectedTranscript() = default;
		~cExpectedTranscript();
		cExpectedTranscript(const cExpectedTranscript&) = delete;
		cExpectedTranscript& operator=(const cExpectedTranscript&) = delete;

		// Any file that can be read, a pipe too; false with o_why (" (a folder)", ": <reason>")
		bool Open(const char* i_path, std::string& o_why);
		void OnRuleLine(std::string_view i_line) override;
		bool IsDone() const override { return difference.has_value(); }
		// After the replay: reads what the file holds beyond the replay's lines; false with o_why
		// when it couldn't be read to its end
		bool Finish(std::string& o_why);

		const std::optional<sDifference>& GetDifference() const { return difference; }
		// The replay's lines so far
		std::size_t GetLineCount() const { return lineCount; }

	private:
		struct sLine
		{
			// Its first bytes, at most the most asked for, without the line end
			std::string text;
			std::size_t length = 0;
			bool isBlank = true;
			// Longer than i_longest: only so much of it was read, and length is what was
			bool isCut = false;
		};
		// The next line, keeping at most i_longest of its bytes and reading no more than one buffer
		// past them; false at the end of the file or at a read error
		bool ReadLine(sLine& o_line, std::size_t i_longest);
		// The line as a difference shows it: whole, or its start and its length
		static std::string Shown(const sLine& i_line);

		std::FILE* file = nullptr;
		std::vector<char> buffer;
		std::size_t bufferStart = 0, bufferEnd = 0;
		int readError = 0;
		std::size_t lineCount = 0;
		std::optional<sDifference> difference;
	};
}

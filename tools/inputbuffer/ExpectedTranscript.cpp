/*
 * Compares a replay with an expected transcript as the lines arrive, reading the file through one
 * fixed buffer. Open comes first, then OnRuleLine takes one file line for each rule line until the
 * first difference, and Finish looks at what the file still holds. ReadLine serves both and keeps
 * its place in the buffer between calls. To them a read error looks like the end of the file, so a
 * difference counts only once Finish has returned true.
 */
#include "tools/inputbuffer/ExpectedTranscript.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quellon
{
	namespace
	{
		constexpr std::size_t ReadSize = 64 * 1024;
		// How much of a line a difference shows beyond the length of the other side's
		constexpr std::size_t ShownExtra = 4096;
	}

	cExpectedTranscript::~cExpectedTranscript()
	{
		if (file != nullptr)
		{
			static_cast<void>(std::fclose(file));
		}
	}

	bool cExpectedTranscript::Open(const char* i_path, std::string& o_why)
	{
		std::error_code error;
		// Checked first because on some platforms fopen succeeds on a folder and only the reading
		// fails.
		if (std::filesystem::is_directory(i_path, error))
		{
			o_why = " (a folder)";
			return false;
		}
		file = std::fopen(i_path, "rb");
		if (file == nullptr)
		{
			o_why = std::string(": ") + std::strerror(errno);
			return false;
		}
		buffer.resize(ReadSize);
		return true;
	}

	bool cExpectedTranscript::ReadLine(sLine& o_line, const std::size_t i_longest)
	{
		o_line = sLine{};
		bool hasAny = false;
		char last = '\0';
		for (;;)
		{
			if (bufferStart == bufferEnd)
			{
				bufferStart = 0;
				// After a read error nothing more is read, so the first error is the one that
				// Finish reports.
				bufferEnd = (file != nullptr && readError == 0) ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
				if (bufferEnd == 0)
				{
					if (file != nullptr && std::ferror(file) != 0 && readError == 0)
					{
						readError = (errno != 0) ? errno : EIO;
					}
					break;
				}
			}
			hasAny = true;
			const char* const start = buffer.data() + bufferStart;
			const auto* const lineEnd = static_cast<const char*>(std::memchr(start, '\n', bufferEnd - bufferStart));
			const std::size_t count = (lineEnd != nullptr) ? static_cast<std::size_t>(lineEnd - start) : (bufferEnd - bufferStart);
			// The text stops at i_longest while length counts on: with a limit of 4096, a
			// 5000-byte line whose end is in the buffer keeps 4096 bytes, has length 5000 and
			// isn't cut.
			if (o_line.text.size() < i_longest)
			{
				o_line.text.append(start, std::min(count, i_longest - o_line.text.size()));
			}
			for (std::size_t i = 0; i < count && o_line.isBlank; ++i)
			{
				o_line.isBlank = start[i] == ' ' || start[i] == '\t' || start[i] == '\r';
			}
			if (count > 0)
			{
				// Remembered across refills, so a CR that ends one buffer is still dropped when
				// its LF starts the next.
				last = start[count - 1];
			}
			o_line.length += count;
			bufferStart += count;
			if (lineEnd != nullptr)
			{
				++bufferStart;
				break;
			}
			// Longer than any line it is compared with: it differs whatever follows, and the rest is
			// never read (/dev/zero, or a pipe with no line end, has no end)
			if (o_line.length > i_longest)
			{
				o_line.isCut = true;
				return true;
			}
		}
		if (last == '\r')
		{
			// The CR is in the text only if the whole line was kept; otherwise just the length
			// shrinks.
			if (o_line.text.size() == o_line.length)
			{
				o_line.text.pop_back();
			}
			--o_line.length;
		}
		return hasAny;
	}

	std::string cExpectedTranscript::Shown(const sLine& i_line)
	{
		if (i_line.text.size() == i_line.length)
		{
			return i_line.text;
		}
		if (i_line.isCut)
		{
			return i_line.text + "... (more than " + std::to_string(i_line.length) + " bytes)";
		}
		return i_line.text + "... (" + std::to_string(i_line.length) + " bytes in all)";
	}

	void cExpectedTranscript::OnRuleLine(const std::string_view i_line)
	{
		if (difference)
		{
			return;
		}
		++lineCount;
		sLine expected;
		if (!ReadLine(expected, i_line.size() + ShownExtra))
		{
			difference = sDifference{ lineCount, std::nullopt, std::string(i_line) };
		}
		else if (expected.isCut || expected.length != i_line.size() || expected.text != i_line)
		{
			difference = sDifference{ lineCount, Shown(expected), std::string(i_line) };
		}
	}

	bool cExpectedTranscript::Finish(std::string& o_why)
	{
		if (!difference)
		{
			// The first line beyond the replay's differs unless it and every line after it are blank
			sLine first;
			if (ReadLine(first, ShownExtra))
			{
				bool isBlankToTheEnd = first.isBlank && !first.isCut;
				for (sLine next; isBlankToTheEnd && ReadLine(next, ShownExtra);)
				{
					isBlankToTheEnd = next.isBlank && !next.isCut;
				}
				if (!isBlankToTheEnd)
				{
					difference = sDifference{ lineCount + 1, Shown(first), std::nullopt };
				}
			}
		}
		if (readError != 0)
		{
			o_why = std::string(": ") + std::strerror(readError);
			return false;
		}
		return true;
	}
}

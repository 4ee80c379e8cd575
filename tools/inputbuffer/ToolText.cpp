/*
 * Writes text to the output streams and escapes it for a terminal, CSV or XML. PrintLines hands
 * its lines to PrintLine, which ends in PrintText, where a failed write to standard output is
 * remembered in one variable for the whole run. Nothing resets it, so a command can print on and
 * learn the outcome from HasOutputFailed or, at its end, from FinishOutput. The CSV and XML
 * functions return strings and touch no stream.
 */
#include "tools/inputbuffer/ToolText.h"

#include "Engine/Foundation/Text.h"

#include <cerrno>
#include <cstring>

namespace quellon::ToolText
{
	namespace
	{
		// The reason of the first write to standard output that failed; 0 while none has
		int s_outputError = 0;

		void KeepOutputFailure()
		{
			// Later failures don't replace the first reason. EIO stands in when errno is 0, since
			// a 0 kept here would read as no failure.
			if (s_outputError == 0)
			{
				s_outputError = (errno != 0) ? errno : EIO;
			}
		}

		// The length of the valid UTF-8 sequence that starts at i_text's front, or 0
		std::size_t GetUtf8SequenceLength(const std::string_view i_text)
		{
			const auto byte = [&](const std::size_t i) { return static_cast<unsigned char>(i_text[i]); };
			// i_text must not be empty: the lead byte is read before the size is checked.
			const unsigned char lead = byte(0);
			std::size_t length = 0;
			unsigned char low = 0x80, high = 0xBF;
			if (lead >= 0xC2 && lead <= 0xDF)
			{
				length = 2;
			}
			else if (lead >= 0xE0 && lead <= 0xEF)
			{
				length = 3;
				// No overlong forms, no surrogates
				low = (lead == 0xE0) ? 0xA0 : 0x80;
				high = (lead == 0xED) ? 0x9F : 0xBF;
			}
			else if (lead >= 0xF0 && lead <= 0xF4)
			{
				length = 4;
				// After F0 a second byte below 90 would be overlong; after F4 one above 8F would
				// pass U+10FFFF, the last code point.
				low = (lead == 0xF0) ? 0x90 : 0x80;
				high = (lead == 0xF4) ? 0x8F : 0xBF;
			}
			// The size is tested before byte(1) is read, so a sequence cut off by the text's end
			// gives 0.
			if (length == 0 || i_text.size() < length || byte(1) < low || byte(1) > high)
			{
				return 0;
			}
			for (std::size_t i = 2; i < length; ++i)
			{
				if (byte(i) < 0x80 || byte(i) > 0xBF)
				{
					return 0;
				}
			}
			return length;
		}
	}

	void PrintText(std::FILE* i_stream, const std::string_view i_text)
	{
		if (std::fwrite(i_text.data(), 1, i_text.size(), i_stream) != i_text.size() && i_stream == stdout)
		{
			KeepOutputFailure();
		}
	}

	void PrintLine(std::FILE* i_stream, const std::string_view i_line)
	{
		std::string line = Text::EscapeControlBytes(i_line);
		line += '\n';
		PrintText(i_stream, line);
	}

	void FlushOutput()
	{
		if (std::fflush(stdout) != 0)
		{
			KeepOutputFailure();
		}
	}

	bool HasOutputFailed()
	{
		// The stream's own flag also catches a failed write that didn't go through PrintText.
		return s_outputError != 0 || std::ferror(stdout) != 0;
	}

	bool FinishOutput()
	{
		FlushOutput();
		if (!HasOutputFailed())
		{
			return true;
		}
		std::fprintf(stderr, "quellon-inputbuffer: standard output couldn't be written: %s; what it holds is incomplete\n",
			std::strerror(s_outputError != 0 ? s_outputError : EIO));
		return false;
	}

	void PrintLines(std::FILE* i_stream, const std::string& i_lines)
	{
		std::size_t start = 0;
		while (start < i_lines.size())
		{
			std::size_t end = i_lines.find('\n', start);
			if (end == std::string::npos)
			{
				end = i_lines.size();
			}
			PrintLine(i_stream, std::string_view(i_lines).substr(start, end - start));
			// "a\n\nb" prints three lines, the middle one empty; a final newline adds no empty
			// line.
			start = end + 1;
		}
	}

	std::string CsvField(const std::string_view i_text)
	{
		const std::string text = Text::EscapeControlBytes(i_text);
		if (text.find_first_of(",\"") == std::string::npos)
		{
			return text;
		}
		// The text say "a,b" becomes "say ""a,b""".
		std::string quoted = "\"";
		for (const char character : text)
		{
			quoted += character;
			if (character == '"')
			{
				quoted += '"';
			}
		}
		return quoted + "\"";
	}

	std::string XmlText(const std::string_view i_text)
	{
		const std::string text = Text::EscapeControlBytes(i_text);
		std::string xml;
		xml.reserve(text.size());
		for (std::size_t i = 0; i < text.size();)
		{
			const char character = text[i];
			const auto byte = static_cast<unsigned char>(character);
			if (byte >= 0x80)
			{
				const std::size_t length = GetUtf8SequenceLength(std::string_view(text).substr(i));
				if (length == 0)
				{
					// One byte is escaped and the scan resumes at the next, so E2 followed by "("
					// gives \xE2( and the bracket is kept.
					constexpr const char* digits = "0123456789ABCDEF";
					xml += "\\x";
					xml += digits[byte >> 4];
					xml += digits[byte & 0xF];
					++i;
				}
				else
				{
					xml.append(text, i, length);
					i += length;
				}
				continue;
			}
			switch (character)
			{
			case '&':
				xml += "&amp;";
				break;
			case '<':
				xml += "&lt;";
				break;
			case '>':
				xml += "&gt;";
				break;
			case '"':
				xml += "&quot;";
				break;
			case '\'':
				xml += "&apos;";
				break;
			default:
				xml += character;
				break;
			}
			++i;
		}
		return xml;
	}
}

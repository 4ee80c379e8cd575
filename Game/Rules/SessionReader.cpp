#include "Game/Rules/SessionReader.h"

#include "Engine/Foundation/Log.h"
#include "Game/Rules/cInputBuffer.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace quellon::SessionReader
{
	namespace
	{
		bool IsBlank(const char i_character)
		{
			return i_character == ' ' || i_character == '\t';
		}

		std::vector<std::string_view> SplitWords(const std::string_view i_line)
		{
			std::vector<std::string_view> words;
			std::size_t position = 0;
			while (position < i_line.size())
			{
				while (position < i_line.size() && IsBlank(i_line[position]))
				{
					++position;
				}
				const std::size_t start = position;
				while (position < i_line.size() && !IsBlank(i_line[position]))
				{
					++position;
				}
				if (position > start)
				{
					words.push_back(i_line.substr(start, position - start));
				}
			}
			return words;
		}

		// Blank lines and lines whose first character that is not blank is '#'
		bool IsIgnored(const std::string_view i_line)
		{
			for (const char character : i_line)
			{
				if (!IsBlank(character))
				{
					return character == '#';
				}
			}
			return true;
		}

		// Decimal digits only, from 0 to the most steps
		bool ParseStepCount(const std::string_view i_word, std::uint64_t& o_value)
		{
			if (i_word.empty() || i_word.size() > 20)
			{
				return false;
			}
			std::uint64_t value = 0;
			for (const char character : i_word)
			{
				if (character < '0' || character > '9')
				{
					return false;
				}
				value = value * 10 + static_cast<std::uint64_t>(character - '0');
			}
			if (value > SessionFormat::MostSteps)
			{
				return false;
			}
			o_value = value;
			return true;
		}

		bool IsNumber(const std::string_view i_word)
		{
			return !i_word.empty() && i_word.find_first_not_of("0123456789") == std::string_view::npos;
		}

		cResultCode Fail(const char* i_path, const unsigned i_lineNumber, const std::string& i_what, sSession& o_session,
			std::string& o_errorMessage)
		{
			o_session = sSession{};
			// Appended piece by piece: GCC 12 sees a false overlap in a chain of operator+ here
			o_errorMessage.assign(1, '"');
			o_errorMessage.append(i_path);
			o_errorMessage.push_back('"');
			if (i_lineNumber > 0)
			{
				o_errorMessage.append(" line ");
				o_errorMessage.append(std::to_string(i_lineNumber));
			}
			o_errorMessage.append(": ");
			o_errorMessage.append(i_what);
			Log::Error("The session %s", o_errorMessage.c_str());
			return ResultCodes::InvalidFile;
		}
	}

	cResultCode Parse(const std::string_view i_text, const char* i_path, sSession& o_session, std::string& o_errorMessage)
	{
		o_session = sSession{};
		enum class eState
		{
			FirstLine,
			StartTable,
			TableBlock,
			Events,
			Ended,
		};
		eState state = eState::FirstLine;
		InputTableSource::cSourceParser tableParser;
		// The line that opened the table block being read, and the event that it belongs to (none
		// for the start table)
		unsigned blockLineNumber = 0;
		bool isReloadBlock = false;
		std::uint64_t lastStepCount = 0;
		unsigned lineNumber = 0;
		std::size_t position = 0;
		const auto fail = [&](const std::string& i_what) { return Fail(i_path, lineNumber, i_what, o_session, o_errorMessage); };

		if (i_text.empty())
		{
			lineNumber = 1;
			return fail("empty file");
		}
		while (position < i_text.size())
		{
			++lineNumber;
			std::size_t end = i_text.find('\n', position);
			if (end == std::string_view::npos)
			{
				end = i_text.size();
			}
			std::string_view line = i_text.substr(position, end - position);
			position = end + 1;
			if (!line.empty() && line.back() == '\r')
			{
				line.remove_suffix(1);
			}
			if (line.size() > SessionFormat::LongestLine)
			{
				return fail("line too long (" + std::to_string(line.size()) + " bytes; at most " + std::to_string(SessionFormat::LongestLine) + ")");
			}

			switch (state)
			{
			case eState::FirstLine:
				if (line != SessionFormat::FirstLine)
				{
					const std::vector<std::string_view> words = SplitWords(line);
					if (words.size() == 3 && words[0] == "quellon" && words[1] == "session" && IsNumber(words[2]))
					{
						return fail("unknown version \"" + std::string(words[2]) + "\" (version 1 is known)");
					}
					return fail(std::string("bad first line: expected \"") + SessionFormat::FirstLine + "\"");
				}
				state = eState::StartTable;
				break;
			case eState::StartTable:
				if (IsIgnored(line))
				{
					break;
				}
				if (SplitWords(line) != std::vector<std::string_view>{ "table" })
				{
					return fail("expected \"table\", the table in use at the start");
				}
				state = eState::TableBlock;
				blockLineNumber = lineNumber;
				isReloadBlock = false;
				break;
			case eState::TableBlock:
				if (SplitWords(line) == std::vector<std::string_view>{ "end" })
				{
					InputTableSource::sSource table;
					std::string message;
					if (!tableParser.Finish(table, message))
					{
						return fail("the table that starts on line " + std::to_string(blockLineNumber) + " is incomplete: " + message);
					}
					// Refused or not, the loader logs its own reason
					cInputBuffer loaded;
					if (InputTableSource::LoadTable(table, i_path, loaded).IsFailure())
					{
						return fail("the table that starts on line " + std::to_string(blockLineNumber) + " is refused by the loader");
					}
					if (isReloadBlock)
					{
						o_session.events.back().table = std::move(table);
					}
					else
					{
						o_session.startTable = std::move(table);
					}
					state = eState::Events;
				}
				else if (std::string message; !tableParser.ParseLine(line, message))
				{
					return fail(message);
				}
				break;
			case eState::Events:
				{
					if (IsIgnored(line))
					{
						break;
					}
					const std::vector<std::string_view> words = SplitWords(line);
					const bool isFinal = words[0] == "steps" && words.size() == 2;
					const bool isKey = IsNumber(words[0]) && words.size() == 3 && words[1] == "key";
					const bool isReload = IsNumber(words[0]) && words.size() == 2 && words[1] == "reload";
					if (!isFinal && !isKey && !isReload)
					{
						return fail("expected \"<steps> key <name>\", \"<steps> reload\" or \"steps <count>\"");
					}
					const std::string_view number = isFinal ? words[1] : words[0];
					std::uint64_t stepCount = 0;
					if (!ParseStepCount(number, stepCount))
					{
						return fail("bad number \"" + std::string(number) + "\" (a step count from 0 to " + std::to_string(SessionFormat::MostSteps) + ")");
					}
					if (stepCount < lastStepCount)
					{
						return fail("steps go backwards (" + std::to_string(stepCount) + " after " + std::to_string(lastStepCount) + ")");
					}
					lastStepCount = stepCount;
					if (isFinal)
					{
						o_session.stepCount = stepCount;
						state = eState::Ended;
						break;
					}
					sSessionEvent event;
					event.stepCount = stepCount;
					event.lineNumber = lineNumber;
					if (isKey && !FindControlKey(words[2], event.key))
					{
						return fail("unknown key \"" + std::string(words[2]) + "\"");
					}
					event.isReload = isReload;
					o_session.events.push_back(std::move(event));
					if (isReload)
					{
						state = eState::TableBlock;
						blockLineNumber = lineNumber;
						isReloadBlock = true;
					}
				}
				break;
			case eState::Ended:
				if (!IsIgnored(line))
				{
					return fail("a line after the final \"steps\" line");
				}
				break;
			}
		}

		switch (state)
		{
		case eState::Ended:
			return ResultCodes::Success;
		case eState::TableBlock:
			lineNumber = blockLineNumber;
			return fail("the table block is not closed by \"end\"");
		case eState::FirstLine:
		case eState::StartTable:
		case eState::Events:
			break;
		}
		return fail("the session ends without its final \"steps\" line (truncated)");
	}

	cResultCode Read(const char* i_path, sSession& o_session, std::string& o_errorMessage)
	{
		namespace fs = std::filesystem;
		o_session = sSession{};
		std::error_code error;
		const fs::file_status status = fs::status(i_path, error);
		if (error || !fs::exists(status))
		{
			return Fail(i_path, 0, "the file can't be found", o_session, o_errorMessage);
		}
		if (!fs::is_regular_file(status))
		{
			return Fail(i_path, 0, "not a regular file", o_session, o_errorMessage);
		}
		// Checked before anything is read, so a huge file costs nothing
		const std::uintmax_t size = fs::file_size(i_path, error);
		if (error)
		{
			return Fail(i_path, 0, "the file's size can't be read: " + error.message(), o_session, o_errorMessage);
		}
		if (size > SessionFormat::LargestFile)
		{
			return Fail(i_path, 0, "file too large (" + std::to_string(size) + " bytes; at most " + std::to_string(SessionFormat::LargestFile) + ")",
				o_session, o_errorMessage);
		}
		std::ifstream file(i_path, std::ios::binary);
		std::string text(static_cast<std::size_t>(size), '\0');
		if (!file || !file.read(text.data(), static_cast<std::streamsize>(text.size())) || file.peek() != std::ifstream::traits_type::eof())
		{
			return Fail(i_path, 0, "the file can't be read", o_session, o_errorMessage);
		}
		return Parse(text, i_path, o_session, o_errorMessage);
	}
}

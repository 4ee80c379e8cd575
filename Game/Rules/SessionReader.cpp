#include "Game/Rules/SessionReader.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"
#include "Game/Rules/HistoryEffects.h"
#include "Game/Rules/cInputBuffer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace quellon::SessionReader
{
	namespace
	{
		using InputTableSource::SplitWords;

		// Blank lines and comments
		bool IsIgnored(const std::string_view i_line)
		{
			// StripComment has run before this, so a line of blanks or with just a comment is
			// empty by now. A line that isn't empty therefore has at least one word.
			return i_line.empty();
		}

		// Decimal digits only, from 0 to the most steps
		bool ParseStepCount(const std::string_view i_word, std::uint64_t& o_value)
		{
			if (i_word.empty())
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
				// Checked at every digit, so that no length of number can wrap around
				value = value * 10 + static_cast<std::uint64_t>(character - '0');
				if (value > SessionFormat::MostSteps)
				{
					return false;
				}
			}
			o_value = value;
			return true;
		}

		// Judges the form alone and leaves the range to ParseStepCount, so a number that is too
		// large is reported as a bad number and not as an unknown kind of line.
		bool IsNumber(const std::string_view i_word)
		{
			return !i_word.empty() && i_word.find_first_not_of("0123456789") == std::string_view::npos;
		}

		// Adds what the key makes the rules list of their histories; false once that is more than a
		// session may ask for
		bool CountHistory(const eControlKey i_key, const std::uint64_t i_longestName, std::uint64_t& io_presses, std::uint64_t& io_text)
		{
			switch (GetHistoryEffect(i_key).effect)
			{
			case eHistoryEffect::AddsAPress:
				++io_presses;
				break;
			case eHistoryEffect::Empties:
				io_presses = 0;
				break;
			case eHistoryEffect::Writes:
				// The pressed history, and the output history that is never longer
				io_text += 2 * io_presses * (i_longestName + 2);
				break;
			case eHistoryEffect::None:
				break;
			}
			return io_text <= SessionFormat::MostHistoryText;
		}

		std::string Located(const char* i_path, const unsigned i_lineNumber, const std::string& i_what)
		{
			// Appended piece by piece: GCC 12 sees a false overlap in a chain of operator+ here
			std::string message(1, '"');
			message.append(i_path);
			message.push_back('"');
			if (i_lineNumber > 0)
			{
				message.append(" line ");
				message.append(std::to_string(i_lineNumber));
			}
			message.append(": ");
			message.append(i_what);
			return message;
		}

		cResultCode Fail(const char* i_path, const unsigned i_lineNumber, const std::string& i_what, sSession& o_session,
			std::string& o_errorMessage)
		{
			o_session = sSession{};
			o_errorMessage = Located(i_path, i_lineNumber, i_what);
			Log::Error("The session %s", o_errorMessage.c_str());
			return ResultCodes::InvalidFile;
		}

		// How reading the lines went
		struct sOutcome
		{
			bool isSuccess = false;
			unsigned lineNumber = 0;
			std::string what;
			// The failure lies where a cut-off recording fails: at the end of the file, or on a last line
			// that has no line end
			bool isAtEnd = false;
			// The last line of the last whole event (or of the start table)
			unsigned lastWholeLine = 0;
		};

		// With i_isCutAllowed the text may end without its "steps" line or inside a reload's table:
		// the session then ends at its last whole event, after that event's steps
		sOutcome ParseLines(const std::string_view i_text, const char* i_path, sSession& o_session, const bool i_isCutAllowed)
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
			// For the history that the Enter keys make the replay list
			std::uint64_t pressesSinceEmptied = 0;
			std::uint64_t longestName = 0;
			std::uint64_t historyText = 0;
			std::size_t position = 0;
			sOutcome outcome;
			unsigned& lineNumber = outcome.lineNumber;
			const auto fail = [&](std::string i_what)
			{
				outcome.what = std::move(i_what);
				outcome.isAtEnd = position >= i_text.size() && !i_text.ends_with('\n');
				return outcome;
			};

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
				line = InputTableSource::StripComment(line);

				switch (state)
				{
				case eState::FirstLine:
					// Blanks between its words are free, as on every other line
					if (const std::vector<std::string_view> words = SplitWords(line); words != SplitWords(SessionFormat::FirstLine))
					{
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
						longestName = 0;
						for (const auto& input : table.inputs)
						{
							longestName = std::max<std::uint64_t>(longestName, input.name.size());
						}
						pressesSinceEmptied = 0;
						if (isReloadBlock)
						{
							o_session.events.back().table = std::move(table);
						}
						else
						{
							o_session.startTable = std::move(table);
						}
						state = eState::Events;
						outcome.lastWholeLine = lineNumber;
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
						// Shaped as an event, its first word is a step count or a bad number ("-5", "0x5")
						const bool isKey = words.size() == 3 && words[1] == "key";
						const bool isReload = words.size() == 2 && words[1] == "reload";
						if (!isFinal && !isKey && !isReload)
						{
							return fail("expected \"<steps> key <name>\", \"<steps> reload\" or \"steps <count>\"");
						}
						const std::string_view number = isFinal ? words[1] : words[0];
						std::uint64_t stepCount = 0;
						if (!ParseStepCount(number, stepCount))
						{
							return fail("bad number \"" + Text::EscapeControlBytes(number) + "\" (a step count from 0 to " + std::to_string(SessionFormat::MostSteps)
								+ ")");
						}
						if (stepCount < lastStepCount)
						{
							return fail("steps go backwards (" + std::to_string(stepCount) + " after " + std::to_string(lastStepCount) + ")");
						}
						if (isFinal)
						{
							lastStepCount = stepCount;
							o_session.stepCount = stepCount;
							state = eState::Ended;
							break;
						}
						sSessionEvent event;
						event.stepCount = stepCount;
						event.lineNumber = lineNumber;
						if (isKey && !FindControlKey(words[2], event.key))
						{
							return fail("unknown key \"" + Text::EscapeControlBytes(words[2]) + "\"");
						}
						if (isKey && !CountHistory(event.key, longestName, pressesSinceEmptied, historyText))
						{
							return fail("too much to replay: the Enter keys up to here would list more than " + std::to_string(SessionFormat::MostHistoryText)
								+ " bytes of press history");
						}
						lastStepCount = stepCount;
						event.isReload = isReload;
						o_session.events.push_back(std::move(event));
						if (isReload)
						{
							state = eState::TableBlock;
							blockLineNumber = lineNumber;
							isReloadBlock = true;
						}
						else
						{
							outcome.lastWholeLine = lineNumber;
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

			const bool isCutAfterAWholeEvent = i_isCutAllowed && (state == eState::Events || (state == eState::TableBlock && isReloadBlock));
			if (state == eState::Ended || isCutAfterAWholeEvent)
			{
				if (state == eState::TableBlock)
				{
					o_session.events.pop_back();
				}
				if (state != eState::Ended)
				{
					o_session.stepCount = o_session.events.empty() ? 0 : o_session.events.back().stepCount;
				}
				outcome.isSuccess = true;
				return outcome;
			}
			outcome.isAtEnd = true;
			switch (state)
			{
			case eState::TableBlock:
				lineNumber = blockLineNumber;
				outcome.what = "the table block is not closed by \"end\"";
				break;
			case eState::StartTable:
				// The line that should have been there
				++lineNumber;
				outcome.what = "expected \"table\", the table in use at the start";
				break;
			case eState::FirstLine:
			case eState::Events:
			case eState::Ended:
				outcome.what = "the session ends without its final \"steps\" line (truncated)";
				break;
			}
			return outcome;
		}
	}

	// Without o_stopNote a cut-off session is an error like any other. With it, success and an
	// empty note mean a complete session, while success and a filled note mean one that was cut.
	cResultCode Parse(std::string_view i_text, const char* i_path, sSession& o_session, std::string& o_errorMessage, std::string* o_stopNote)
	{
		if (o_stopNote != nullptr)
		{
			o_stopNote->clear();
		}
		i_text = InputTableSource::SkipByteOrderMark(i_text);
		const sOutcome whole = ParseLines(i_text, i_path, o_session, false);
		if (whole.isSuccess)
		{
			return ResultCodes::Success;
		}
		// A failure before the end isn't what a cut leaves behind, so no second reading is tried.
		if (o_stopNote == nullptr || !whole.isAtEnd)
		{
			return Fail(i_path, whole.lineNumber, whole.what, o_session, o_errorMessage);
		}
		// A last line without its line end is what a write that came short leaves: it is no whole event
		std::string_view wholeLines = i_text;
		if (!wholeLines.ends_with('\n'))
		{
			const std::size_t lastLineEnd = wholeLines.rfind('\n');
			// Keeps the text up to its last line end: "a\nb" becomes "a\n". Without any line end
			// nothing is left, and the second reading fails as an empty file.
			wholeLines = wholeLines.substr(0, (lastLineEnd == std::string_view::npos) ? 0 : lastLineEnd + 1);
		}
		// Starts again from the first line; ParseLines empties the session, so nothing of the
		// first reading remains.
		const sOutcome cut = ParseLines(wholeLines, i_path, o_session, true);
		if (!cut.isSuccess)
		{
			return Fail(i_path, cut.lineNumber, cut.what, o_session, o_errorMessage);
		}
		*o_stopNote = Located(i_path, whole.lineNumber, whole.what) + "; replayed up to its last whole event, line " + std::to_string(cut.lastWholeLine)
			+ " (" + std::to_string(o_session.stepCount) + " steps)";
		// Logged as an error although the result is a success, so the log shows that the replay is
		// shorter than the recording.
		Log::Error("The session %s", o_stopNote->c_str());
		return ResultCodes::Success;
	}

	cResultCode Read(const char* i_path, sSession& o_session, std::string& o_errorMessage, std::string* o_stopNote)
	{
		namespace fs = std::filesystem;
		o_session = sSession{};
		if (o_stopNote != nullptr)
		{
			o_stopNote->clear();
		}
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
		// Binary mode keeps the bytes as they are, so their number matches the size taken above.
		std::ifstream file(i_path, std::ios::binary);
		std::string text(static_cast<std::size_t>(size), '\0');
		// A file that shrank since its size was taken fails in read, and one that grew still has a
		// byte to peek at; both are refused. An empty file passes and is reported by Parse.
		if (!file || !file.read(text.data(), static_cast<std::streamsize>(text.size())) || file.peek() != std::ifstream::traits_type::eof())
		{
			return Fail(i_path, 0, "the file can't be read", o_session, o_errorMessage);
		}
		return Parse(text, i_path, o_session, o_errorMessage, o_stopNote);
	}
}

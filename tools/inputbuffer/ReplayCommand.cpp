// replay and replay-all: a session's transcript printed, or compared with the one expected, a line
// at a time as the rules write it

#include "tools/inputbuffer/CommandArguments.h"
#include "tools/inputbuffer/ExpectedTranscript.h"
#include "tools/inputbuffer/SessionRun.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quellon::ToolCommands
{
	namespace
	{
		constexpr const char* TranscriptEnded = "(the transcript has ended)";

		// Each line printed as it comes; the replay ends once the output is lost
		class cPrintedTranscript final : public iTranscriptSink
		{
		public:
			void OnRuleLine(const std::string_view i_line) override { ToolText::PrintLine(stdout, i_line); }
			bool IsDone() const override { return ToolText::HasOutputFailed(); }
		};

		void PrintUnreadable(const char* i_path, const std::string& i_why)
		{
			// Appended piece by piece: GCC 12 sees a false overlap in a chain of operator+ here
			std::string message(1, '"');
			message.append(i_path);
			message.append("\": the expected transcript can't be read");
			message.append(i_why);
			ToolText::PrintLine(stderr, message);
		}

		// A replay-all line's verdict on one session that is a file; empty when it passed
		std::string JudgeCase(const std::filesystem::path& i_sessionPath, const char* i_tablePath, std::size_t& o_lineCount)
		{
			namespace fs = std::filesystem;
			fs::path transcriptPath = i_sessionPath;
			transcriptPath.replace_extension(".transcript");
			std::error_code error;
			if (!fs::exists(transcriptPath, error))
			{
				return "no transcript (" + transcriptPath.filename().string() + ")";
			}
			cExpectedTranscript expected;
			std::string why;
			if (!expected.Open(transcriptPath.c_str(), why))
			{
				PrintUnreadable(transcriptPath.c_str(), why);
				return "its transcript can't be read";
			}
			sSessionRun run;
			if (!RunSession(i_sessionPath.c_str(), sSessionRunOptions{ i_tablePath, false, &expected }, run))
			{
				return "it can't be played";
			}
			if (!expected.Finish(why))
			{
				PrintUnreadable(transcriptPath.c_str(), why);
				return "its transcript can't be read";
			}
			o_lineCount = expected.GetLineCount();
			if (const auto& difference = expected.GetDifference())
			{
				const auto quoted = [](const std::optional<std::string>& i_line) { return i_line ? "\"" + *i_line + "\"" : std::string(TranscriptEnded); };
				return "differs at line " + std::to_string(difference->lineNumber) + ": expected " + quoted(difference->expected) + ", actual "
					+ quoted(difference->actual);
			}
			return "";
		}
	}

	int Replay(const std::span<char* const> i_arguments)
	{
		sCommandArguments arguments;
		if (std::string error; !ParseCommandArguments("replay", i_arguments, sCommandArguments::Expect | sCommandArguments::Partial | sCommandArguments::Table, 1,
				"one session", arguments, error))
		{
			return ReportUsageError(error);
		}
		if (arguments.expectPath == nullptr)
		{
			cPrintedTranscript printed;
			sSessionRun run;
			return RunSession(arguments.operands[0], sSessionRunOptions{ arguments.tablePath, arguments.isPartialAllowed, &printed }, run) ? 0 : 1;
		}
		cExpectedTranscript expected;
		std::string why;
		if (!expected.Open(arguments.expectPath, why))
		{
			PrintUnreadable(arguments.expectPath, why);
			return 1;
		}
		sSessionRun run;
		if (!RunSession(arguments.operands[0], sSessionRunOptions{ arguments.tablePath, arguments.isPartialAllowed, &expected }, run))
		{
			return 1;
		}
		if (!expected.Finish(why))
		{
			PrintUnreadable(arguments.expectPath, why);
			return 1;
		}
		if (const auto& difference = expected.GetDifference())
		{
			ToolText::PrintLines(stdout, "The transcript differs from " + std::string(arguments.expectPath) + " at line " + std::to_string(difference->lineNumber)
				+ ":\n  expected: " + difference->expected.value_or(TranscriptEnded) + "\n  actual:   " + difference->actual.value_or(TranscriptEnded));
			return 1;
		}
		ToolText::PrintLine(stdout, "The transcript matches " + std::string(arguments.expectPath) + " (" + std::to_string(expected.GetLineCount()) + " lines)");
		return 0;
	}

	int ReplayAll(const std::span<char* const> i_arguments)
	{
		sCommandArguments arguments;
		if (std::string error; !ParseCommandArguments("replay-all", i_arguments, sCommandArguments::Table, 1, "one folder", arguments, error))
		{
			return ReportUsageError(error);
		}
		namespace fs = std::filesystem;
		const fs::path folder = arguments.operands[0];
		std::error_code error;
		std::vector<fs::path> sessions;
		for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
		{
			if (entry->path().extension() == ".session" && entry->is_regular_file(error))
			{
				sessions.push_back(entry->path());
			}
		}
		if (error)
		{
			ToolText::PrintLine(stderr, "The folder " + folder.string() + " can't be read: " + error.message());
			return 1;
		}
		std::sort(sessions.begin(), sessions.end());

		unsigned passedCount = 0, failedCount = 0;
		for (const auto& sessionPath : sessions)
		{
			std::size_t lineCount = 0;
			const std::string verdict = JudgeCase(sessionPath, arguments.tablePath, lineCount);
			const std::string name = sessionPath.filename().string();
			if (verdict.empty())
			{
				++passedCount;
				ToolText::PrintLine(stdout, name + ": passed (" + std::to_string(lineCount) + " lines)");
			}
			else
			{
				++failedCount;
				ToolText::PrintLine(stdout, name + ": " + verdict);
			}
			// Out before the next case is read: a run cut short keeps every line that it judged
			ToolText::FlushOutput();
			if (ToolText::HasOutputFailed())
			{
				return 1;
			}
		}
		if (sessions.empty())
		{
			// A mistyped folder must not pass as a folder whose cases all pass
			ToolText::PrintLine(stderr, "The folder " + folder.string() + " holds no .session files");
		}
		ToolText::PrintText(stdout, std::to_string(passedCount) + " passed, " + std::to_string(failedCount) + " failed\n");
		return (failedCount > 0 || sessions.empty()) ? 1 : 0;
	}
}

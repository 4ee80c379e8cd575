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
#include <set>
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

		// One entry of a folder of cases: a session, or a transcript without its session
		struct sCase
		{
			std::filesystem::path path;
			// Empty for a session that can be played, else why the case fails at once
			std::string fault;
		};

		// The cases of the folder in name order; false when it can't be read
		bool FindCases(const std::filesystem::path& i_folder, std::vector<sCase>& o_cases, std::error_code& o_error)
		{
			namespace fs = std::filesystem;
			std::set<fs::path> sessionNames;
			std::vector<fs::path> transcripts;
			for (fs::directory_iterator entry(i_folder, o_error), end; !o_error && entry != end; entry.increment(o_error))
			{
				const fs::path& path = entry->path();
				std::error_code error;
				if (path.extension() == ".session")
				{
					sessionNames.insert(path.filename());
					std::string fault;
					if (!entry->is_regular_file(error))
					{
						// A session that is not there checks nothing: never skipped, always a failure
						fault = (entry->is_symlink(error) && !fs::exists(path, error)) ? "a link that leads nowhere" : "not a file";
					}
					o_cases.push_back(sCase{ path, fault });
				}
				else if (path.extension() == ".transcript")
				{
					transcripts.push_back(path);
				}
			}
			for (const auto& transcript : transcripts)
			{
				fs::path session = transcript.filename();
				session.replace_extension(".session");
				if (sessionNames.count(session) == 0)
				{
					o_cases.push_back(sCase{ transcript, "no session (" + session.string() + ")" });
				}
			}
			std::sort(o_cases.begin(), o_cases.end(), [](const sCase& i_a, const sCase& i_b) { return i_a.path.filename() < i_b.path.filename(); });
			return !o_error;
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
			if (!expected.Open(transcriptPath.string().c_str(), why))
			{
				PrintUnreadable(transcriptPath.string().c_str(), why);
				return "its transcript can't be read";
			}
			sSessionRun run;
			if (!RunSession(i_sessionPath.string().c_str(), sSessionRunOptions{ i_tablePath, false, &expected }, run))
			{
				return "it can't be played";
			}
			if (!expected.Finish(why))
			{
				PrintUnreadable(transcriptPath.string().c_str(), why);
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

	int Replay(const sToolCommand& i_command, const std::span<char* const> i_arguments)
	{
		sCommandArguments arguments;
		if (std::string error; !ParseCommandArguments(i_command, i_arguments, arguments, error))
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

	int ReplayAll(const sToolCommand& i_command, const std::span<char* const> i_arguments)
	{
		sCommandArguments arguments;
		if (std::string error; !ParseCommandArguments(i_command, i_arguments, arguments, error))
		{
			return ReportUsageError(error);
		}
		const std::filesystem::path folder = arguments.operands[0];
		std::vector<sCase> cases;
		if (std::error_code error; !FindCases(folder, cases, error))
		{
			ToolText::PrintLine(stderr, "The folder " + folder.string() + " can't be read: " + error.message());
			return 1;
		}

		unsigned passedCount = 0, failedCount = 0;
		for (const auto& testCase : cases)
		{
			std::size_t lineCount = 0;
			const std::string verdict = testCase.fault.empty() ? JudgeCase(testCase.path, arguments.tablePath, lineCount) : testCase.fault;
			const std::string name = testCase.path.filename().string();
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
		if (cases.empty())
		{
			// A mistyped folder must not pass as a folder whose cases all pass
			ToolText::PrintLine(stderr, "The folder " + folder.string() + " holds no .session files");
		}
		ToolText::PrintText(stdout, std::to_string(passedCount) + " passed, " + std::to_string(failedCount) + " failed\n");
		return (failedCount > 0 || cases.empty()) ? 1 : 0;
	}
}

// replay and replay-all: a session's transcript printed, or compared with the one expected

#include "Game/Rules/sSession.h"
#include "tools/inputbuffer/CommandArguments.h"
#include "tools/inputbuffer/SessionRun.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quellon::ToolCommands
{
	namespace
	{
		constexpr const char* TranscriptEnded = "(the transcript has ended)";

		void PrintUnreadable(const char* i_path, const char* i_why)
		{
			std::string message = "\"";
			message += i_path;
			message += "\": the expected transcript can't be read";
			message += i_why;
			ToolText::PrintLine(stderr, message);
		}

		// The lines of a transcript file, without their line ends (LF or CR LF)
		bool ReadTranscript(const char* i_path, std::vector<std::string>& o_lines)
		{
			std::error_code error;
			const auto size = std::filesystem::file_size(i_path, error);
			if (error || size > SessionFormat::LargestFile * 16)
			{
				PrintUnreadable(i_path, error ? "" : " (file too large)");
				return false;
			}
			std::ifstream file(i_path, std::ios::binary);
			if (!file)
			{
				PrintUnreadable(i_path, "");
				return false;
			}
			for (std::string line; std::getline(file, line);)
			{
				if (!line.empty() && line.back() == '\r')
				{
					line.pop_back();
				}
				o_lines.push_back(line);
			}
			return true;
		}

		// The index of the first line that differs, a missing line included; none when they match
		std::optional<std::size_t> FindFirstDifference(const std::vector<std::string>& i_actual, const std::vector<std::string>& i_expected)
		{
			for (std::size_t i = 0; i < std::max(i_actual.size(), i_expected.size()); ++i)
			{
				if (i >= i_actual.size() || i >= i_expected.size() || i_actual[i] != i_expected[i])
				{
					return i;
				}
			}
			return std::nullopt;
		}

		const std::string& LineOrEnd(const std::vector<std::string>& i_lines, const std::size_t i_index)
		{
			static const std::string ended = TranscriptEnded;
			return (i_index < i_lines.size()) ? i_lines[i_index] : ended;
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
		std::vector<std::string> expected;
		if (arguments.expectPath != nullptr && !ReadTranscript(arguments.expectPath, expected))
		{
			return 1;
		}
		sSessionRun run;
		if (!RunSession(arguments.operands[0], sSessionRunOptions{ arguments.tablePath, arguments.isPartialAllowed }, run))
		{
			return 1;
		}
		const std::vector<std::string>& actual = run.transcript;
		if (arguments.expectPath == nullptr)
		{
			for (const auto& line : actual)
			{
				ToolText::PrintLine(stdout, line);
			}
			return 0;
		}
		if (const auto difference = FindFirstDifference(actual, expected))
		{
			const std::size_t i = *difference;
			ToolText::PrintLines(stdout, "The transcript differs from " + std::string(arguments.expectPath) + " at line " + std::to_string(i + 1)
				+ ":\n  expected: " + LineOrEnd(expected, i) + "\n  actual:   " + LineOrEnd(actual, i));
			return 1;
		}
		ToolText::PrintLine(stdout, "The transcript matches " + std::string(arguments.expectPath) + " (" + std::to_string(actual.size()) + " lines)");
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
			const std::string name = sessionPath.filename().string();
			fs::path transcriptPath = sessionPath;
			transcriptPath.replace_extension(".transcript");
			std::string verdict;
			std::vector<std::string> expected;
			sSessionRun run;
			if (!fs::is_regular_file(transcriptPath, error))
			{
				verdict = "no transcript (" + transcriptPath.filename().string() + ")";
			}
			else if (!ReadTranscript(transcriptPath.c_str(), expected))
			{
				verdict = "its transcript can't be read";
			}
			else if (!RunSession(sessionPath.c_str(), sSessionRunOptions{ arguments.tablePath, false }, run))
			{
				verdict = "it can't be played";
			}
			else if (const auto difference = FindFirstDifference(run.transcript, expected))
			{
				const std::size_t i = *difference;
				const auto quoted = [&](const std::vector<std::string>& i_lines) {
					return (i < i_lines.size()) ? "\"" + i_lines[i] + "\"" : std::string(TranscriptEnded);
				};
				verdict = "differs at line " + std::to_string(i + 1) + ": expected " + quoted(expected) + ", actual " + quoted(run.transcript);
			}
			if (verdict.empty())
			{
				++passedCount;
				ToolText::PrintLine(stdout, name + ": passed (" + std::to_string(run.transcript.size()) + " lines)");
			}
			else
			{
				++failedCount;
				ToolText::PrintLine(stdout, name + ": " + verdict);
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

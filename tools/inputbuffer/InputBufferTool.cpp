// quellon-inputbuffer: prints, writes and checks input buffer files
//   print <file>                 the table as the game loads it
//   write <source.txt> <file>    builds a file from its readable source
//   check <file>                 loads it as the game does and prints the log lines; exit 0 or 1
//   replay <session> [--expect <transcript>] [--partial]
//                                plays a recorded session on the game's rules and prints their
//                                lines, or compares them with an expected transcript; exit 0 or 1;
//                                --partial plays a cut-off session up to its last whole event
// Whatever comes from a file is printed with its control bytes escaped (\xNN).

#include "Engine/Foundation/FileReplacement.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionPlayer.h"
#include "Game/Rules/cInputBuffer.h"
#include "tools/inputbuffer/ToolInformation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
	using namespace quellon;

	// A line of text from a file or the game, safe for a terminal
	void PrintLine(std::FILE* i_stream, const std::string_view i_line)
	{
		std::string line = Text::EscapeControlBytes(i_line);
		line += '\n';
		std::fputs(line.c_str(), i_stream);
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
			start = end + 1;
		}
	}

	// The game's messages go to quellon.log in the current directory. The log is opened inside a
	// scratch directory and the work is done from the caller's, so the messages name paths as the
	// user gave them and the user's own quellon.log is left alone.
	cResultCode RunWithLogLines(const std::function<cResultCode()>& i_work, std::vector<std::string>& o_logLines)
	{
		namespace fs = std::filesystem;
		std::error_code error;
		const fs::path callerDirectory = fs::current_path(error);
		if (error)
		{
			std::fprintf(stderr, "The current directory is unknown: %s\n", error.message().c_str());
			return ResultCodes::Failure;
		}
		std::random_device random;
		fs::path scratch;
		for (int attempt = 0; attempt < 100; ++attempt)
		{
			scratch = fs::temp_directory_path(error) / ("quellon-inputbuffer-" + std::to_string(random()));
			if (!error && fs::create_directory(scratch, error) && !error)
			{
				break;
			}
			scratch.clear();
		}
		if (scratch.empty())
		{
			std::fprintf(stderr, "No scratch directory for the log could be made\n");
			return ResultCodes::Failure;
		}

		fs::current_path(scratch, error);
		const cResultCode logResult = error ? ResultCodes::Failure : Log::Initialize();
		fs::current_path(callerDirectory, error);
		cResultCode result = ResultCodes::Failure;
		if (logResult.IsSuccess() && !error)
		{
			result = i_work();
		}
		static_cast<void>(Log::CleanUp());

		// Everything between the log's own opening and closing lines
		std::ifstream log(scratch / "quellon.log");
		std::string line;
		std::vector<std::string> lines;
		while (std::getline(log, line))
		{
			lines.push_back(line);
		}
		for (std::size_t i = 1; i + 1 < lines.size(); ++i)
		{
			o_logLines.push_back(lines[i]);
		}
		log.close();
		fs::remove_all(scratch, error);
		if (logResult.IsFailure())
		{
			std::fprintf(stderr, "The log couldn't be opened in %s\n", scratch.string().c_str());
		}
		return result;
	}

	cResultCode LoadWithLogLines(cInputBuffer& o_table, const char* i_path, std::string& o_logLines)
	{
		std::vector<std::string> lines;
		const cResultCode result = RunWithLogLines([&] { return o_table.Load(i_path); }, lines);
		for (const auto& line : lines)
		{
			o_logLines += line + "\n";
		}
		return result;
	}

	int Check(const char* i_path)
	{
		cInputBuffer table;
		std::string logLines;
		const cResultCode result = LoadWithLogLines(table, i_path, logLines);
		PrintLines(stdout, logLines);
		if (result.IsSuccess())
		{
			std::printf("%s is a valid input buffer file with %zu inputs\n", Text::EscapeControlBytes(i_path).c_str(), table.GetInputCount());
			return 0;
		}
		return 1;
	}

	int Print(const char* i_path)
	{
		cInputBuffer table;
		std::string logLines;
		const cResultCode result = LoadWithLogLines(table, i_path, logLines);
		PrintLines(stdout, logLines);
		if (result.IsFailure())
		{
			return 1;
		}
		std::printf("capacity %u\n", static_cast<unsigned>(table.GetBufferCapacity()));
		std::printf("duplicates %s\n", table.AreDuplicatesAllowed() ? "yes" : "no");
		std::printf("%-6s %-20s %-10s %s\n", "index", "name", "window", "priority");
		for (std::size_t i = 0; i < table.GetInputCount(); ++i)
		{
			const auto input = static_cast<std::uint8_t>(i);
			const sInputDefinition& definition = table.GetInputDefinition(input);
			std::printf("%-6zu %-20s %-10g %d\n", i, Text::EscapeControlBytes(table.GetInputName(input)).c_str(), static_cast<double>(definition.bufferWindow),
				static_cast<int>(definition.priority));
		}
		return 0;
	}

	int Write(const char* i_sourcePath, const char* i_filePath)
	{
		std::ifstream sourceFile(i_sourcePath, std::ios::binary);
		if (!sourceFile)
		{
			std::fprintf(stderr, "The source %s couldn't be opened\n", i_sourcePath);
			return 1;
		}
		const std::string text{ std::istreambuf_iterator<char>(sourceFile), std::istreambuf_iterator<char>() };
		InputTableSource::sSource source;
		std::string errorMessage;
		if (!InputTableSource::ParseSource(text, source, errorMessage))
		{
			std::fprintf(stderr, "%s: %s\n", i_sourcePath, errorMessage.c_str());
			return 1;
		}
		const std::vector<std::uint8_t> bytes = InputTableSource::BuildFile(source);
		// Replaced whole: the output is often a link into an installation, and a table that the game
		// is about to load must never be half written
		if (Files::ReplaceWholeFile(i_filePath, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &errorMessage).IsFailure())
		{
			std::fprintf(stderr, "The file %s couldn't be written: %s\n", i_filePath, errorMessage.c_str());
			return 1;
		}
		return 0;
	}

	// The lines of a transcript file, without their line ends (LF or CR LF)
	bool ReadTranscript(const char* i_path, std::vector<std::string>& o_lines)
	{
		std::error_code error;
		const auto size = std::filesystem::file_size(i_path, error);
		if (error || size > SessionFormat::LargestFile * 16)
		{
			std::fprintf(stderr, "\"%s\": the expected transcript can't be read%s\n", i_path, error ? "" : " (file too large)");
			return false;
		}
		std::ifstream file(i_path, std::ios::binary);
		if (!file)
		{
			std::fprintf(stderr, "\"%s\": the expected transcript can't be read\n", i_path);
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

	// The rules' lines, whole, as they write them
	class cTranscript final : public iRuleLineSink
	{
	public:
		void OnRuleLine(const std::string_view i_line) override { lines.emplace_back(i_line); }

		std::vector<std::string> lines;
	};

	int Replay(const char* i_sessionPath, const char* i_expectedPath, const bool i_isPartialAllowed)
	{
		std::vector<std::string> expected;
		if (i_expectedPath != nullptr && !ReadTranscript(i_expectedPath, expected))
		{
			return 1;
		}
		sSession session;
		std::string errorMessage;
		std::string stopNote;
		cRules rules;
		cTranscript transcript;
		rules.SetRuleLineSink(&transcript);
		bool isSessionRead = false;
		std::vector<std::string> logLines;
		const cResultCode result = RunWithLogLines(
			[&] {
				if (SessionReader::Read(i_sessionPath, session, errorMessage, i_isPartialAllowed ? &stopNote : nullptr).IsFailure())
				{
					return ResultCodes::InvalidFile;
				}
				isSessionRead = true;
				return quellon::Replay(session, rules);
			},
			logLines);
		if (!isSessionRead)
		{
			PrintLine(stderr, errorMessage.empty() ? "The session couldn't be read" : errorMessage);
			return 1;
		}
		if (!stopNote.empty())
		{
			PrintLine(stderr, stopNote);
		}
		if (result.IsFailure())
		{
			// What the rules' start refused, in the loader's own words
			for (const auto& line : logLines)
			{
				PrintLine(stderr, line);
			}
			return 1;
		}
		const std::vector<std::string>& actual = transcript.lines;
		if (i_expectedPath == nullptr)
		{
			for (const auto& line : actual)
			{
				PrintLine(stdout, line);
			}
			return 0;
		}
		for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
		{
			if (i < actual.size() && i < expected.size() && actual[i] == expected[i])
			{
				continue;
			}
			constexpr const char* none = "(the transcript has ended)";
			std::string report = "The transcript differs from " + std::string(i_expectedPath) + " at line " + std::to_string(i + 1) + ":\n  expected: "
				+ (i < expected.size() ? expected[i] : none) + "\n  actual:   " + (i < actual.size() ? actual[i] : none);
			PrintLines(stdout, report);
			return 1;
		}
		PrintLine(stdout, "The transcript matches " + std::string(i_expectedPath) + " (" + std::to_string(actual.size()) + " lines)");
		return 0;
	}

	int Usage()
	{
		std::fputs("usage: quellon-inputbuffer print <file>\n"
			"       quellon-inputbuffer write <source.txt> <file>\n"
			"       quellon-inputbuffer check <file>\n"
			"       quellon-inputbuffer replay <session> [--expect <transcript>] [--partial]\n", stderr);
		return 2;
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	if (const int answered = quellon::InputBufferTool::AnswerHelpOrVersion(i_argumentCount, i_arguments); answered >= 0)
	{
		return answered;
	}
	if (i_argumentCount < 2)
	{
		return Usage();
	}
	const std::string command = i_arguments[1];
	if (command == "print" && i_argumentCount == 3)
	{
		return Print(i_arguments[2]);
	}
	if (command == "check" && i_argumentCount == 3)
	{
		return Check(i_arguments[2]);
	}
	if (command == "replay" && i_argumentCount >= 3)
	{
		// The session and the options in any order, each option once
		const char* sessionPath = nullptr;
		const char* expectedPath = nullptr;
		bool isPartialAllowed = false;
		for (int i = 2; i < i_argumentCount; ++i)
		{
			const std::string argument = i_arguments[i];
			if (argument == "--expect" && expectedPath == nullptr && i + 1 < i_argumentCount)
			{
				expectedPath = i_arguments[++i];
			}
			else if (argument == "--partial" && !isPartialAllowed)
			{
				isPartialAllowed = true;
			}
			else if (!argument.starts_with("--") && sessionPath == nullptr)
			{
				sessionPath = i_arguments[i];
			}
			else
			{
				return Usage();
			}
		}
		if (sessionPath == nullptr)
		{
			return Usage();
		}
		return Replay(sessionPath, expectedPath, isPartialAllowed);
	}
	if (command == "write" && i_argumentCount == 4)
	{
		return Write(i_arguments[2], i_arguments[3]);
	}
	return Usage();
}

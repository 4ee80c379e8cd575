// quellon-inputbuffer: prints, writes and checks input buffer files
//   print <file>                 the table as the game loads it
//   write <source.txt> <file>    builds a file from its readable source
//   check <file>                 loads it as the game does and prints the log lines; exit 0 or 1
//   replay <session> [--expect <transcript>]
//                                plays a recorded session on the game's rules and prints their log
//                                lines, or compares them with an expected transcript; exit 0 or 1

#include "Engine/Foundation/Log.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/RuleLines.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionPlayer.h"
#include "Game/cInputBuffer.h"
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
		std::fputs(logLines.c_str(), stdout);
		if (result.IsSuccess())
		{
			std::printf("%s is a valid input buffer file with %zu inputs\n", i_path, table.GetInputCount());
			return 0;
		}
		return 1;
	}

	int Print(const char* i_path)
	{
		cInputBuffer table;
		std::string logLines;
		const cResultCode result = LoadWithLogLines(table, i_path, logLines);
		std::fputs(logLines.c_str(), stdout);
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
			std::printf("%-6zu %-20s %-10g %d\n", i, table.GetInputName(input), static_cast<double>(definition.bufferWindow),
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
		std::ofstream file(i_filePath, std::ios::binary | std::ios::trunc);
		file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
		file.close();
		if (!file)
		{
			std::fprintf(stderr, "The file %s couldn't be written\n", i_filePath);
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

	int Replay(const char* i_sessionPath, const char* i_expectedPath)
	{
		std::vector<std::string> expected;
		if (i_expectedPath != nullptr && !ReadTranscript(i_expectedPath, expected))
		{
			return 1;
		}
		sSession session;
		std::string errorMessage;
		cRules rules;
		bool isSessionRead = false;
		std::vector<std::string> logLines;
		const cResultCode result = RunWithLogLines(
			[&] {
				if (SessionReader::Read(i_sessionPath, session, errorMessage).IsFailure())
				{
					return ResultCodes::InvalidFile;
				}
				isSessionRead = true;
				return quellon::Replay(session, rules);
			},
			logLines);
		if (!isSessionRead)
		{
			std::fprintf(stderr, "%s\n", errorMessage.empty() ? "The session couldn't be read" : errorMessage.c_str());
			return 1;
		}
		if (result.IsFailure())
		{
			// What the rules' start refused, in the loader's own words
			for (const auto& line : logLines)
			{
				std::fprintf(stderr, "%s\n", line.c_str());
			}
			return 1;
		}
		std::vector<std::string> transcript;
		for (auto& line : logLines)
		{
			if (IsRuleLine(line))
			{
				transcript.push_back(std::move(line));
			}
		}
		if (i_expectedPath == nullptr)
		{
			for (const auto& line : transcript)
			{
				std::printf("%s\n", line.c_str());
			}
			return 0;
		}
		for (std::size_t i = 0; i < std::max(transcript.size(), expected.size()); ++i)
		{
			if (i < transcript.size() && i < expected.size() && transcript[i] == expected[i])
			{
				continue;
			}
			constexpr const char* none = "(the transcript has ended)";
			std::printf("The transcript differs from %s at line %zu:\n  expected: %s\n  actual:   %s\n", i_expectedPath, i + 1,
				i < expected.size() ? expected[i].c_str() : none, i < transcript.size() ? transcript[i].c_str() : none);
			return 1;
		}
		std::printf("The transcript matches %s (%zu lines)\n", i_expectedPath, transcript.size());
		return 0;
	}

	int Usage()
	{
		std::fputs("usage: quellon-inputbuffer print <file>\n"
			"       quellon-inputbuffer write <source.txt> <file>\n"
			"       quellon-inputbuffer check <file>\n"
			"       quellon-inputbuffer replay <session> [--expect <transcript>]\n", stderr);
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
	if (command == "replay" && i_argumentCount == 3)
	{
		return Replay(i_arguments[2], nullptr);
	}
	if (command == "replay" && i_argumentCount == 5)
	{
		if (std::string(i_arguments[3]) == "--expect")
		{
			return Replay(i_arguments[2], i_arguments[4]);
		}
		if (std::string(i_arguments[2]) == "--expect")
		{
			return Replay(i_arguments[4], i_arguments[3]);
		}
	}
	if (command == "write" && i_argumentCount == 4)
	{
		return Write(i_arguments[2], i_arguments[3]);
	}
	return Usage();
}

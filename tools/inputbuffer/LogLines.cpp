#include "tools/inputbuffer/LogLines.h"

#include "Engine/Foundation/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace quellon
{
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
		std::ifstream log(scratch / Log::GetFileName());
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
}

/*
 * Moves the process into a uniquely named temporary directory, removed at normal exit, and
 * restarts the log at intervals. The directory must be entered first, because the log is deleted
 * by a relative name.
 */
#include "fuzz/FuzzerWorkingDirectory.h"

#include "Engine/Foundation/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
	std::string s_workingDirectory;

	// A finished run leaves nothing behind; a finding is written where the script says, not here
	void RemoveWorkingDirectory()
	{
		std::error_code ignored;
		std::filesystem::remove_all(s_workingDirectory, ignored);
	}
}

namespace quellon::Fuzzing
{
	void EnterWorkingDirectory()
	{
		std::error_code error;
		const auto base = std::filesystem::temp_directory_path(error);
		auto directory = (error ? std::filesystem::path("/tmp") : base) / "quellon-fuzz-XXXXXX";
		std::string pattern = directory.string();
		// Replaces the Xs in place, so pattern then holds the real name.
		if (!mkdtemp(pattern.data()))
		{
			std::fprintf(stderr, "Can't make a temporary directory for the fuzz target\n");
			std::abort();
		}
		std::filesystem::current_path(pattern, error);
		if (error)
		{
			std::fprintf(stderr, "Can't change into %s: %s\n", pattern.c_str(), error.message().c_str());
			std::abort();
		}
		s_workingDirectory = pattern;
		std::atexit(RemoveWorkingDirectory);
	}

	void KeepLogSmall()
	{
		static std::uint32_t inputCount = 0;
		// Restarts at inputs 20000, 40000 and so on; the log is closed before its file is removed.
		if (++inputCount % 20000 == 0)
		{
			Log::CleanUp();
			std::remove("quellon.log");
			Log::Initialize();
		}
	}
}

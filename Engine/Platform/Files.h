#pragma once

#include <cstdint>

// Plain file access, enough for reading whole files. Failures leave the system's error code (errno on
// Linux) as the last error.
namespace quellon::Platform
{
	// A descriptor on Linux, a handle on Windows (whose invalid handle is also -1)
	using tFile = std::intptr_t;
	inline constexpr tFile InvalidFile = -1;

	// Opens an existing file for reading; InvalidFile on failure
	tFile OpenFileForReading(const char* i_path);
	bool GetFileSize(tFile i_file, std::uint64_t& o_size);
	// Reads up to i_size bytes; fewer may arrive, so callers loop. -1 on failure.
	std::int64_t ReadFile(tFile i_file, void* o_buffer, std::uint32_t i_size);
	bool CloseFile(tFile i_file);
	// Whether anything (file or directory) exists at the path
	bool PathExists(const char* i_path);
}

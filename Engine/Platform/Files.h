#pragma once

#include <cstdint>

// Plain file access, enough for reading whole files and for replacing one whole. Failures leave the
// system's error code (errno on Linux) as the last error.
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

	// Makes a new file for writing, readable by others as the user's settings allow; fails when
	// anything, a dangling link included, is at the path already (IsFileExistsError)
	tFile CreateNewFile(const char* i_path);
	// Makes the file for writing, or empties the one at the path (through a link, as opening a file
	// for writing does). Never waits: a FIFO, a device or a socket (whose opening or writes might wait
	// for a reader that never comes) is left as it was, with o_isNotARegularFile set.
	tFile CreateOrEmptyRegularFile(const char* i_path, bool& o_isNotARegularFile);
	// Cuts the open file back (or extends it) to i_size bytes: the file that the descriptor holds,
	// whatever has its name now
	bool SetFileSize(tFile i_file, std::uint64_t i_size);
	// Writes up to i_size bytes; fewer may go, so callers loop. -1 on failure.
	std::int64_t WriteFile(tFile i_file, const void* i_data, std::uint32_t i_size);
	// Returns once what was written is on the disk
	bool FlushFileToDisk(tFile i_file);
	// Gives the file at i_from the name i_to in one step: whatever had that name, a link included
	// (never the link's target), is gone, and nobody ever sees the name missing
	bool ReplaceWithFile(const char* i_from, const char* i_to);
	bool RemoveFile(const char* i_path);

	// What is at a path before it is replaced. A link is followed to tell whether it leads to a
	// folder; the permissions and the write check are of the thing at the path itself.
	struct sPathStatus
	{
		bool isPresent = false;
		bool isLink = false;
		// The path, or the link's target, is a folder
		bool isFolder = false;
		// The path, or the link's target, is a device, a FIFO or a socket
		bool isSpecialFile = false;
		// The permission bits (0777 on Linux; 0 on Windows, where a new file takes its folder's)
		std::uint32_t permissions = 0;
		// 0 when this user may write it, else the error code that writing would give
		std::uint32_t writeError = 0;
	};
	// False (with the last error) only when the path can't be looked at; nothing there is a success
	bool GetPathStatus(const char* i_path, sPathStatus& o_status);
	// Gives a file of the caller's own the permission bits of sPathStatus (nothing to do on Windows)
	bool SetFilePermissions(tFile i_file, std::uint32_t i_permissions);
	// Returns once the entries of the folder that holds the path (a rename into it) are on the disk
	bool FlushFolderOfFileToDisk(const char* i_path);
}

#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>
#include <string>

namespace quellon
{
	// A regular file written as it grows, each piece whole or not at all: a piece that the system
	// takes only in part is cut back (through the open file, never by its name, which may have come
	// to name another file since), and the file is closed. Nothing is logged here; failures give a
	// reason for the caller's sentence.
	class cAppendedFile
	{
	public:
		cAppendedFile() = default;
		// Closes the file unless LeaveOpen was called
		~cAppendedFile();
		cAppendedFile(const cAppendedFile&) = delete;
		cAppendedFile& operator=(const cAppendedFile&) = delete;

		// Creates the file at the UTF-8 path, or empties the one there. Never waits: a FIFO, a device
		// or a socket (whose opening or writes could wait forever for a reader) is left as it was
		// and refused with the reason "it is not a regular file"; other reasons are the system's.
		cResultCode Create(const char* i_path, std::string& o_reason);
		// The whole of i_size bytes at the end, or the file as it was before and closed
		cResultCode AppendWhole(const void* i_data, std::size_t i_size, std::string& o_reason);
		bool IsOpen() const { return file != -1; }
		void Close();
		// For a writer that may still be running: the file is not closed, not even by the destructor,
		// and stays as its last whole piece left it until the process ends
		void LeaveOpen() { isLeftOpen = true; }

	private:
		// A descriptor on Linux, a handle on Windows
		std::intptr_t file = -1;
		std::uint64_t writtenSize = 0;
		bool isLeftOpen = false;
	};
}

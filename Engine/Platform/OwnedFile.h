#pragma once

#include <cstdio>

// A text file that one process at a time writes, such as the log of a folder: a second process that
// finds it in use leaves it as it was. On Linux an advisory lock, which ends with the process that
// holds it (a crashed run never blocks the next one); on Windows the file's sharing mode, and a
// lock on a byte far past its end that tells a writer of this kind from any other program that
// keeps others from writing the file (a viewer, a scanner). Others may read it meanwhile.
namespace quellon::Platform
{
	enum class eOwnedFileOpening
	{
		Opened,
		// Another process that opened it this way holds it; nothing of the file was changed
		InUse,
		// Windows only: another program has it open and lets nobody else write it; nothing of the
		// file was changed
		HeldByAnotherProgram,
		// The system refused, with its error code as the last error
		Failed,
		// A FIFO, a device or a socket: its writes might never return (a FIFO nobody reads), so it
		// is not written; nothing of it was changed (a folder fails as the system refuses it)
		NotARegularFile,
	};

	// Opens the file for writing in text mode, creating it when missing; emptied (only once it is
	// this process's) unless i_append. o_file is null unless it opened.
	eOwnedFileOpening OpenOwnedTextFile(const char* i_path, bool i_append, std::FILE*& o_file);
}

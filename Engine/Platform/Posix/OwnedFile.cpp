#include "Engine/Platform/OwnedFile.h"
#include "Engine/Platform/Types.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

quellon::Platform::eOwnedFileOpening quellon::Platform::OpenOwnedTextFile(const char* const i_path, const bool i_append, std::FILE*& o_file)
{
	o_file = nullptr;
	// Never O_TRUNC: the file is emptied only once the lock says that it is this process's. Never
	// blocking: a FIFO's opening waits for a reader, which may never come.
	int file;
	do
	{
		file = ::open(i_path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (i_append ? O_APPEND : 0), 0666);
	} while ((file == -1) && (errno == EINTR));
	if (file == -1)
	{
		const int error = errno;
		// A FIFO without a reader (or a socket) refuses a non-blocking opening for writing; a folder
		// keeps its own reason
		if (struct stat status{}; (error == ENXIO) && (::stat(i_path, &status) == 0) && !S_ISREG(status.st_mode))
		{
			return eOwnedFileOpening::NotARegularFile;
		}
		SetLastError(static_cast<std::uint32_t>(error));
		return eOwnedFileOpening::Failed;
	}
	if (struct stat status{}; (::fstat(file, &status) != 0) || !S_ISREG(status.st_mode))
	{
		::close(file);
		return eOwnedFileOpening::NotARegularFile;
	}
	// A regular file's writes ignore the flag, but the stream is to block as streams do
	if (const int flags = ::fcntl(file, F_GETFL); (flags == -1) || (::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == -1))
	{
		SetLastError(static_cast<std::uint32_t>(errno));
		::close(file);
		return eOwnedFileOpening::Failed;
	}
	int locked;
	do
	{
		locked = ::flock(file, LOCK_EX | LOCK_NB);
	} while ((locked != 0) && (errno == EINTR));
	if (locked != 0)
	{
		const int error = errno;
		::close(file);
		if (error == EWOULDBLOCK)
		{
			return eOwnedFileOpening::InUse;
		}
		SetLastError(static_cast<std::uint32_t>(error));
		return eOwnedFileOpening::Failed;
	}
	if (!i_append && (::ftruncate(file, 0) != 0))
	{
		SetLastError(static_cast<std::uint32_t>(errno));
		::close(file);
		return eOwnedFileOpening::Failed;
	}
	// Closing the stream closes the descriptor, and with it the lock
	o_file = ::fdopen(file, i_append ? "a" : "w");
	if (o_file == nullptr)
	{
		SetLastError(static_cast<std::uint32_t>(errno));
		::close(file);
		return eOwnedFileOpening::Failed;
	}
	return eOwnedFileOpening::Opened;
}

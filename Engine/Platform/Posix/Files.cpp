#include "Engine/Platform/Files.h"
#include "Engine/Platform/Types.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
	// Must come straight after the failed call, since a later library call may change errno.
	void KeepErrno()
	{
		quellon::Platform::SetLastError(static_cast<std::uint32_t>(errno));
	}

	// A system call that a signal interrupted is made again
	template <typename tCall>
	auto RetryIfInterrupted(const tCall& i_call)
	{
		auto result = i_call();
		// errno counts only after -1; a successful call may leave an old EINTR in it.
		while ((result == -1) && (errno == EINTR))
		{
			result = i_call();
		}
		return result;
	}
}

quellon::Platform::tFile quellon::Platform::OpenFileForReading(const char* const i_path)
{
	if (!i_path)
	{
		SetLastError(EINVAL);
		return InvalidFile;
	}
	const int file = RetryIfInterrupted([&] { return ::open(i_path, O_RDONLY | O_CLOEXEC); });
	if (file == -1)
	{
		KeepErrno();
		return InvalidFile;
	}
	return file;
}

bool quellon::Platform::GetFileSize(const tFile i_file, std::uint64_t& o_size)
{
	struct stat status;
	if (::fstat(static_cast<int>(i_file), &status) != 0)
	{
		KeepErrno();
		return false;
	}
	// A negative st_size would wrap to a huge unsigned number, so it becomes 0.
	o_size = (status.st_size > 0) ? static_cast<std::uint64_t>(status.st_size) : 0u;
	return true;
}

// A short count is no error: with 100 bytes left in a file, a request for 4096 returns 100 and the
// next returns 0.
std::int64_t quellon::Platform::ReadFile(const tFile i_file, void* const o_buffer, const std::uint32_t i_size)
{
	const ssize_t count = RetryIfInterrupted([&] { return ::read(static_cast<int>(i_file), o_buffer, i_size); });
	if (count == -1)
	{
		KeepErrno();
		return -1;
	}
	return static_cast<std::int64_t>(count);
}

bool quellon::Platform::CloseFile(const tFile i_file)
{
	// Not retried on EINTR: Linux releases the descriptor even then, and a retry could close
	// a descriptor that another thread has opened meanwhile
	if (::close(static_cast<int>(i_file)) != 0)
	{
		if (errno == EINTR)
		{
			return true;
		}
		KeepErrno();
		return false;
	}
	return true;
}

// stat follows links, so a dangling link gives false with ENOENT. Other failures, such as a
// directory that can't be searched, also give false.
bool quellon::Platform::PathExists(const char* const i_path)
{
	if (!i_path)
	{
		SetLastError(EINVAL);
		return false;
	}
	struct stat status;
	if (::stat(i_path, &status) != 0)
	{
		KeepErrno();
		return false;
	}
	return true;
}

quellon::Platform::tFile quellon::Platform::CreateNewFile(const char* const i_path)
{
	if (!i_path)
	{
		SetLastError(EINVAL);
		return InvalidFile;
	}
	// O_EXCL also refuses a link at the path, dangling or not, so nothing is written through one
	const int file = RetryIfInterrupted([&] { return ::open(i_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
	if (file == -1)
	{
		KeepErrno();
		return InvalidFile;
	}
	return file;
}

quellon::Platform::tFile quellon::Platform::CreateOrEmptyRegularFile(const char* const i_path, bool& o_isNotARegularFile)
{
	o_isNotARegularFile = false;
	if (!i_path)
	{
		SetLastError(EINVAL);
		return InvalidFile;
	}
	// Never O_TRUNC before the file is known to be regular (a device's opening may act), and never
	// blocking: a FIFO's opening waits for a reader
	const int file = RetryIfInterrupted([&] { return ::open(i_path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666); });
	if (file == -1)
	{
		const int error = errno;
		// A FIFO without a reader (or a socket) refuses a non-blocking opening for writing
		if (struct stat status{}; ((error == ENXIO) || (error == EOPNOTSUPP)) && (::stat(i_path, &status) == 0) && !S_ISREG(status.st_mode))
		{
			o_isNotARegularFile = true;
		}
		SetLastError(static_cast<std::uint32_t>(error));
		return InvalidFile;
	}
	struct stat status{};
	if (::fstat(file, &status) != 0)
	{
		KeepErrno();
		::close(file);
		return InvalidFile;
	}
	if (!S_ISREG(status.st_mode))
	{
		o_isNotARegularFile = true;
		::close(file);
		SetLastError(EINVAL);
		return InvalidFile;
	}
	// A regular file's writes ignore the flag, but writes are to block as they do elsewhere
	const int flags = ::fcntl(file, F_GETFL);
	if ((flags == -1) || (::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == -1) || (RetryIfInterrupted([&] { return ::ftruncate(file, 0); }) != 0))
	{
		KeepErrno();
		::close(file);
		return InvalidFile;
	}
	return file;
}

bool quellon::Platform::SetFileSize(const tFile i_file, const std::uint64_t i_size)
{
	if (RetryIfInterrupted([&] { return ::ftruncate(static_cast<int>(i_file), static_cast<off_t>(i_size)); }) != 0)
	{
		KeepErrno();
		return false;
	}
	return true;
}

// May take less than i_size; the caller goes on from the returned count.
std::int64_t quellon::Platform::WriteFile(const tFile i_file, const void* const i_data, const std::uint32_t i_size)
{
	const ssize_t count = RetryIfInterrupted([&] { return ::write(static_cast<int>(i_file), i_data, i_size); });
	if (count == -1)
	{
		KeepErrno();
		return -1;
	}
	return static_cast<std::int64_t>(count);
}

bool quellon::Platform::FlushFileToDisk(const tFile i_file)
{
	const int result = RetryIfInterrupted([&] { return ::fsync(static_cast<int>(i_file)); });
	if (result != 0)
	{
		KeepErrno();
		return false;
	}
	return true;
}

bool quellon::Platform::ReplaceWithFile(const char* const i_from, const char* const i_to)
{
	if (!i_from || !i_to)
	{
		SetLastError(EINVAL);
		return false;
	}
	// rename swaps the target atomically, but fails with EXDEV across file systems.
	if (::rename(i_from, i_to) != 0)
	{
		KeepErrno();
		return false;
	}
	return true;
}

bool quellon::Platform::RemoveFile(const char* const i_path)
{
	if (!i_path)
	{
		SetLastError(EINVAL);
		return false;
	}
	if (::unlink(i_path) != 0)
	{
		KeepErrno();
		return false;
	}
	return true;
}

bool quellon::Platform::GetPathStatus(const char* const i_path, sPathStatus& o_status)
{
	o_status = {};
	if (!i_path)
	{
		SetLastError(EINVAL);
		return false;
	}
	struct stat status;
	if (::lstat(i_path, &status) != 0)
	{
		// A folder on the way that is missing or a file is for the file's creation to report
		if ((errno == ENOENT) || (errno == ENOTDIR))
		{
			return true;
		}
		KeepErrno();
		return false;
	}
	o_status.isPresent = true;
	o_status.isLink = S_ISLNK(status.st_mode);
	o_status.permissions = static_cast<std::uint32_t>(status.st_mode & 0777);
	struct stat target;
	if (::stat(i_path, &target) == 0)
	{
		o_status.isFolder = S_ISDIR(target.st_mode);
		o_status.isSpecialFile = !S_ISDIR(target.st_mode) && !S_ISREG(target.st_mode);
	}
	// A link's own permissions mean nothing: replacing it is the folder's business
	if (!o_status.isLink && (::faccessat(AT_FDCWD, i_path, W_OK, AT_EACCESS) != 0))
	{
		o_status.writeError = static_cast<std::uint32_t>(errno);
	}
	return true;
}

bool quellon::Platform::SetFilePermissions(const tFile i_file, const std::uint32_t i_permissions)
{
	if (::fchmod(static_cast<int>(i_file), static_cast<mode_t>(i_permissions & 0777)) != 0)
	{
		KeepErrno();
		return false;
	}
	return true;
}

bool quellon::Platform::FlushFolderOfFileToDisk(const char* const i_path)
{
	if (!i_path)
	{
		SetLastError(EINVAL);
		return false;
	}
	const std::string path = i_path;
	const std::size_t slash = path.rfind('/');
	const std::string name = (slash == std::string::npos) ? std::string(".") : path.substr(0, (slash == 0) ? 1 : slash);
	const int folder = RetryIfInterrupted([&] { return ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
	if (folder == -1)
	{
		KeepErrno();
		return false;
	}
	int result = RetryIfInterrupted([&] { return ::fsync(folder); });
	// A file system that can't sync a folder (EINVAL) has nothing more to give
	if ((result != 0) && (errno == EINVAL))
	{
		result = 0;
	}
	if (result != 0)
	{
		KeepErrno();
	}
	::close(folder);
	return result == 0;
}

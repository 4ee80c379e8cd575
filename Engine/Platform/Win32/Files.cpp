// Whole-file reading through CreateFileW and friends; paths are UTF-8
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Win32/Win32Internal.h"

namespace
{
	HANDLE ToHandle(const quellon::Platform::tFile i_file)
	{
		return reinterpret_cast<HANDLE>(i_file);
	}

	// A UTF-8 path as Windows takes it; no path is refused as Windows refuses a bad argument
	bool ToWidePath(const char* const i_path, std::wstring& o_path)
	{
		if (!i_path)
		{
			::SetLastError(ERROR_INVALID_PARAMETER);
			return false;
		}
		return quellon::Platform::Win32::ToWide(i_path, o_path);
	}

	// Others may read the file at the same time, but never write it or take it away
	quellon::Platform::tFile OpenHandle(const char* const i_path, const DWORD i_access, const DWORD i_disposition, const DWORD i_flags)
	{
		std::wstring path;
		if (!ToWidePath(i_path, path))
		{
			return quellon::Platform::InvalidFile;
		}
		const HANDLE file = ::CreateFileW(path.c_str(), i_access, FILE_SHARE_READ, nullptr, i_disposition, i_flags, nullptr);
		return (file == INVALID_HANDLE_VALUE) ? quellon::Platform::InvalidFile : reinterpret_cast<quellon::Platform::tFile>(file);
	}
}

quellon::Platform::tFile quellon::Platform::OpenFileForReading(const char* const i_path)
{
	return OpenHandle(i_path, FILE_GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
}

bool quellon::Platform::GetFileSize(const tFile i_file, std::uint64_t& o_size)
{
	LARGE_INTEGER size{};
	if (!::GetFileSizeEx(ToHandle(i_file), &size))
	{
		return false;
	}
	o_size = (size.QuadPart > 0) ? static_cast<std::uint64_t>(size.QuadPart) : 0u;
	return true;
}

std::int64_t quellon::Platform::ReadFile(const tFile i_file, void* const o_buffer, const std::uint32_t i_size)
{
	DWORD count = 0;
	if (!::ReadFile(ToHandle(i_file), o_buffer, static_cast<DWORD>(i_size), &count, nullptr))
	{
		return -1;
	}
	return static_cast<std::int64_t>(count);
}

bool quellon::Platform::CloseFile(const tFile i_file)
{
	return ::CloseHandle(ToHandle(i_file)) != FALSE;
}

bool quellon::Platform::PathExists(const char* const i_path)
{
	std::wstring path;
	if (!ToWidePath(i_path, path))
	{
		return false;
	}
	WIN32_FIND_DATAW found{};
	const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
	if (search == INVALID_HANDLE_VALUE)
	{
		return false;
	}
	// Its failure changes nothing about what was found
	::FindClose(search);
	return true;
}

quellon::Platform::tFile quellon::Platform::CreateNewFile(const char* const i_path)
{
	return OpenHandle(i_path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
}

quellon::Platform::tFile quellon::Platform::CreateOrEmptyRegularFile(const char* const i_path, bool& o_isNotARegularFile)
{
	o_isNotARegularFile = false;
	// Emptied only once it is known to be a file on a disk (never a pipe, never NUL or CON)
	const tFile file = OpenHandle(i_path, GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
	if (file == InvalidFile)
	{
		return InvalidFile;
	}
	if (::GetFileType(ToHandle(file)) != FILE_TYPE_DISK)
	{
		o_isNotARegularFile = true;
		::CloseHandle(ToHandle(file));
		::SetLastError(ERROR_INVALID_PARAMETER);
		return InvalidFile;
	}
	if (!SetFileSize(file, 0))
	{
		const DWORD error = ::GetLastError();
		::CloseHandle(ToHandle(file));
		::SetLastError(error);
		return InvalidFile;
	}
	return file;
}

bool quellon::Platform::SetFileSize(const tFile i_file, const std::uint64_t i_size)
{
	LARGE_INTEGER size{};
	size.QuadPart = static_cast<LONGLONG>(i_size);
	return (::SetFilePointerEx(ToHandle(i_file), size, nullptr, FILE_BEGIN) != FALSE) && (::SetEndOfFile(ToHandle(i_file)) != FALSE);
}

std::int64_t quellon::Platform::WriteFile(const tFile i_file, const void* const i_data, const std::uint32_t i_size)
{
	DWORD count = 0;
	if (!::WriteFile(ToHandle(i_file), i_data, static_cast<DWORD>(i_size), &count, nullptr))
	{
		return -1;
	}
	return static_cast<std::int64_t>(count);
}

bool quellon::Platform::FlushFileToDisk(const tFile i_file)
{
	return ::FlushFileBuffers(ToHandle(i_file)) != FALSE;
}

bool quellon::Platform::ReplaceWithFile(const char* const i_from, const char* const i_to)
{
	std::wstring from, to;
	if (!ToWidePath(i_from, from) || !ToWidePath(i_to, to))
	{
		return false;
	}
	// A link at i_to is itself replaced, as a rename does on Linux
	return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool quellon::Platform::RemoveFile(const char* const i_path)
{
	std::wstring path;
	if (!ToWidePath(i_path, path))
	{
		return false;
	}
	return ::DeleteFileW(path.c_str()) != FALSE;
}

bool quellon::Platform::GetPathStatus(const char* const i_path, sPathStatus& o_status)
{
	o_status = {};
	std::wstring path;
	if (!ToWidePath(i_path, path))
	{
		return false;
	}
	const DWORD attributes = ::GetFileAttributesW(path.c_str());
	if (attributes == INVALID_FILE_ATTRIBUTES)
	{
		// A missing folder on the way is for the file's creation to report
		const DWORD error = ::GetLastError();
		return (error == ERROR_FILE_NOT_FOUND) || (error == ERROR_PATH_NOT_FOUND);
	}
	o_status.isPresent = true;
	o_status.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
	// A link to a folder carries the folder attribute itself
	o_status.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
	o_status.isSpecialFile = (attributes & FILE_ATTRIBUTE_DEVICE) != 0;
	if (!o_status.isLink && ((attributes & FILE_ATTRIBUTE_READONLY) != 0))
	{
		o_status.writeError = ERROR_ACCESS_DENIED;
	}
	return true;
}

bool quellon::Platform::SetFilePermissions(tFile, std::uint32_t)
{
	return true;
}

bool quellon::Platform::FlushFolderOfFileToDisk(const char*)
{
	// MoveFileExW's MOVEFILE_WRITE_THROUGH has already put the rename on the disk
	return true;
}

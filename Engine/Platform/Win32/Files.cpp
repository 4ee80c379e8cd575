// Whole-file reading through CreateFileW and friends; paths are UTF-8
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Win32/Win32Internal.h"

namespace
{
	HANDLE ToHandle(const quellon::Platform::tFile i_file)
	{
		return reinterpret_cast<HANDLE>(i_file);
	}
}

quellon::Platform::tFile quellon::Platform::OpenFileForReading(const char* const i_path)
{
	if (!i_path)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return InvalidFile;
	}
	std::wstring path;
	if (!Win32::ToWide(i_path, path))
	{
		return InvalidFile;
	}
	// Others may read the file at the same time, but not write it
	const HANDLE file = ::CreateFileW(path.c_str(), FILE_GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
		FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		return InvalidFile;
	}
	return reinterpret_cast<tFile>(file);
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
	if (!i_path)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return false;
	}
	std::wstring path;
	if (!Win32::ToWide(i_path, path))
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
	if (!i_path)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return InvalidFile;
	}
	std::wstring path;
	if (!Win32::ToWide(i_path, path))
	{
		return InvalidFile;
	}
	// Nobody else writes it or takes it away while it is written
	const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		return InvalidFile;
	}
	return reinterpret_cast<tFile>(file);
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
	if (!i_from || !i_to)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return false;
	}
	std::wstring from, to;
	if (!Win32::ToWide(i_from, from) || !Win32::ToWide(i_to, to))
	{
		return false;
	}
	// A link at i_to is itself replaced, as a rename does on Linux
	return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool quellon::Platform::RemoveFile(const char* const i_path)
{
	if (!i_path)
	{
		::SetLastError(ERROR_INVALID_PARAMETER);
		return false;
	}
	std::wstring path;
	if (!Win32::ToWide(i_path, path))
	{
		return false;
	}
	return ::DeleteFileW(path.c_str()) != FALSE;
}

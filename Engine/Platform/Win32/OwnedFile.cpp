#include "Engine/Platform/OwnedFile.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <fcntl.h>
#include <io.h>

namespace
{
	// The byte that a writer of this kind locks for as long as it has the file: far past any end a
	// text file reaches, so the lock never stands in the way of anyone's reading
	constexpr DWORD s_markOffsetHigh = 0x7FFFFFFF;

	bool LockMark(const HANDLE i_file, const DWORD i_flags)
	{
		OVERLAPPED at{};
		at.OffsetHigh = s_markOffsetHigh;
		return ::LockFileEx(i_file, i_flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
	}

	// The file that couldn't be opened to write is another writer's of this kind when its mark is
	// locked; anything else that keeps others from writing it is another program's
	quellon::Platform::eOwnedFileOpening FindWhoHolds(const std::wstring& i_path)
	{
		const HANDLE file = ::CreateFileW(i_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
			FILE_ATTRIBUTE_NORMAL, nullptr);
		if (file == INVALID_HANDLE_VALUE)
		{
			// A writer of this kind lets others read
			return quellon::Platform::eOwnedFileOpening::HeldByAnotherProgram;
		}
		const bool isMarkFree = LockMark(file, 0);
		const DWORD error = ::GetLastError();
		// Closing the handle lets go of the test's own lock as well
		::CloseHandle(file);
		if (!isMarkFree && (error == ERROR_LOCK_VIOLATION))
		{
			return quellon::Platform::eOwnedFileOpening::InUse;
		}
		return quellon::Platform::eOwnedFileOpening::HeldByAnotherProgram;
	}
}

quellon::Platform::eOwnedFileOpening quellon::Platform::OpenOwnedTextFile(const char* const i_path, const bool i_append, std::FILE*& o_file)
{
	o_file = nullptr;
	std::wstring path;
	if (!Win32::ToWide(i_path, path))
	{
		return eOwnedFileOpening::Failed;
	}
	// Others may read it, nobody else may write it; a file in use is refused before it is emptied
	const HANDLE file = ::CreateFileW(path.c_str(), i_append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
		i_append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		return (::GetLastError() == ERROR_SHARING_VIOLATION) ? FindWhoHolds(path) : eOwnedFileOpening::Failed;
	}
	// Held until the handle closes. A handle that may only append can't lock; the file is this
	// process's all the same, as its sharing mode keeps every other writer out.
	static_cast<void>(LockMark(file, LOCKFILE_EXCLUSIVE_LOCK));
	// Text mode: every line break becomes CR LF
	const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_TEXT | (i_append ? _O_APPEND : 0));
	if (descriptor == -1)
	{
		::CloseHandle(file);
		::SetLastError(ERROR_INVALID_HANDLE);
		return eOwnedFileOpening::Failed;
	}
	o_file = ::_fdopen(descriptor, i_append ? "a" : "w");
	if (o_file == nullptr)
	{
		// Closes the handle too
		::_close(descriptor);
		::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return eOwnedFileOpening::Failed;
	}
	return eOwnedFileOpening::Opened;
}

#include "Engine/Platform/OwnedFile.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <fcntl.h>
#include <io.h>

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
		return (::GetLastError() == ERROR_SHARING_VIOLATION) ? eOwnedFileOpening::InUse : eOwnedFileOpening::Failed;
	}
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

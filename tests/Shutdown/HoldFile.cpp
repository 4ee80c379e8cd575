// A Windows test tool that stands for a viewer or a scanner beside the program under Wine: it opens
// the file named by its argument for reading and lets others only read it, makes FILE.held once it
// holds it, and lets go when FILE.release appears (or after a minute). Exit code 0, or 1 when the
// file couldn't be opened.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

int wmain(const int i_argumentCount, wchar_t** const i_arguments)
{
	if (i_argumentCount != 2)
	{
		return 2;
	}
	const std::wstring path = i_arguments[1];
	const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		return 1;
	}
	const HANDLE held = ::CreateFileW((path + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (held != INVALID_HANDLE_VALUE)
	{
		::CloseHandle(held);
	}
	const std::wstring release = path + L".release";
	for (int waited = 0; (waited < 60000) && (::GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES); waited += 10)
	{
		::Sleep(10);
	}
	::CloseHandle(file);
	return 0;
}

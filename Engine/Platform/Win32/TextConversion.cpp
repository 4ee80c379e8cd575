/*
 * Converts between UTF-8 and UTF-16 by calling the system twice, first for the size and then for
 * the text. Null or empty input gives empty text; ToWide reports a failure as false, while ToUtf8
 * returns an empty string.
 */
#include "Engine/Platform/Win32/Win32Internal.h"

#include <climits>
#include <cstring>

bool quellon::Platform::Win32::ToWide(const char* const i_text, std::wstring& o_text)
{
	o_text.clear();
	if (!i_text || (i_text[0] == '\0'))
	{
		return true;
	}
	const std::size_t length = std::strlen(i_text);
	if (length > static_cast<std::size_t>(INT_MAX))
	{
		::SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return false;
	}
	// With no flags, malformed UTF-8 is replaced, not refused.
	const int count = ::MultiByteToWideChar(CP_UTF8, 0, i_text, static_cast<int>(length), nullptr, 0);
	if (count <= 0)
	{
		return false;
	}
	o_text.resize(static_cast<std::size_t>(count));
	return ::MultiByteToWideChar(CP_UTF8, 0, i_text, static_cast<int>(length), o_text.data(), count) == count;
}

std::string quellon::Platform::Win32::ToUtf8(const wchar_t* const i_text)
{
	std::string text;
	if (!i_text || (i_text[0] == L'\0'))
	{
		return text;
	}
	const int count = ::WideCharToMultiByte(CP_UTF8, 0, i_text, -1, nullptr, 0, nullptr, nullptr);
	// The length -1 counts the terminator too, so 1 means no text.
	if (count <= 1)
	{
		return text;
	}
	text.resize(static_cast<std::size_t>(count));
	if (::WideCharToMultiByte(CP_UTF8, 0, i_text, -1, text.data(), count, nullptr, nullptr) != count)
	{
		return std::string();
	}
	// Without the terminator that the call wrote
	text.pop_back();
	return text;
}

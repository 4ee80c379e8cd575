#pragma once

#include <string>

// Narrow strings hold UTF-8 everywhere; UTF-16 only where a wide-character interface wants it
namespace quellon::Text
{
	// Invalid input never fails: each maximal invalid subsequence (and each lone surrogate)
	// becomes U+FFFD. Only an input that can't be converted at all (a null pointer) is logged and
	// gives "INVALIDCONVERSION".
	std::u16string Utf8ToUtf16(const char* i_utf8);
	std::string Utf16ToUtf8(const char16_t* i_utf16);
}

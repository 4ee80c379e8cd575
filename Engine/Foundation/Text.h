#pragma once

#include <string>
#include <string_view>

// Narrow strings hold UTF-8 everywhere; UTF-16 only where a wide-character interface wants it
namespace quellon::Text
{
	// Invalid input never fails: each maximal invalid subsequence (and each lone surrogate)
	// becomes U+FFFD. Only an input that can't be converted at all (a null pointer) is logged and
	// gives "INVALIDCONVERSION".
	std::u16string Utf8ToUtf16(const char* i_utf8);
	std::string Utf16ToUtf8(const char16_t* i_utf16);

	// Text from files shown where a control byte would steer a terminal: each byte below 0x20 but
	// tab, and 0x7F, becomes "\xNN" (lowercase hex); every other byte stays, UTF-8 included
	bool IsControlByte(unsigned char i_byte);
	std::string EscapeControlBytes(std::string_view i_text);
}

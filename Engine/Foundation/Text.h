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

	// Text from a file made safe to show on a terminal: each control byte (below 0x20 except tab,
	// and 0x7F) becomes \xNN in lower-case hex; every other byte, UTF-8 included, stays as it is
	std::string EscapeControlBytes(std::string_view i_text);
	void AppendEscapingControlBytes(std::string& io_text, std::string_view i_text);
	bool HasControlBytes(std::string_view i_text);

	// A path (or other text of any length) short enough to name in a sentence of the log, whose
	// lines hold 511 characters: past LongestInASentence bytes, its first 100 and its last 97 stay,
	// with "..." between them (never inside a UTF-8 sequence), so both its start and its file name
	// can still be read
	inline constexpr std::size_t LongestInASentence = 200;
	std::string ShortenForASentence(std::string_view i_text);
}

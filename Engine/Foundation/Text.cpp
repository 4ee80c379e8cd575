/*
 * Converts text between UTF-8 and UTF-16, makes control bytes visible and shortens long text. Both
 * conversions go through one code point at a time: it is decoded from the one encoding, then
 * appended in the other. Ill-formed input doesn't stop them, it becomes U+FFFD in the result. A
 * null pointer is logged as an error and gives a fixed marker text instead.
 */
#include "Engine/Foundation/Text.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/PlatformName.h"

#include <cstdint>

namespace
{
	constexpr char32_t s_replacementCharacter = 0xFFFD;

	void AppendUtf16(std::u16string& io_text, const char32_t i_codePoint)
	{
		if (i_codePoint < 0x10000)
		{
			io_text.push_back(static_cast<char16_t>(i_codePoint));
		}
		else
		{
			// The 20 bits left are split between a high and a low surrogate: U+1F600 gives offset
			// 0xF600, so 0xD83D and 0xDE00.
			const char32_t offset = i_codePoint - 0x10000;
			io_text.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
			io_text.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
		}
	}

	// Surrogates aren't checked for here, so the caller has to replace lone ones first. U+20AC
	// takes the three-byte branch and gives E2 82 AC.
	void AppendUtf8(std::string& io_text, const char32_t i_codePoint)
	{
		const auto byte = [](const char32_t i_value) { return static_cast<char>(static_cast<unsigned char>(i_value)); };
		if (i_codePoint < 0x80)
		{
			io_text.push_back(byte(i_codePoint));
		}
		else if (i_codePoint < 0x800)
		{
			io_text.push_back(byte(0xC0 | (i_codePoint >> 6)));
			io_text.push_back(byte(0x80 | (i_codePoint & 0x3F)));
		}
		else if (i_codePoint < 0x10000)
		{
			io_text.push_back(byte(0xE0 | (i_codePoint >> 12)));
			io_text.push_back(byte(0x80 | ((i_codePoint >> 6) & 0x3F)));
			io_text.push_back(byte(0x80 | (i_codePoint & 0x3F)));
		}
		else
		{
			io_text.push_back(byte(0xF0 | (i_codePoint >> 18)));
			io_text.push_back(byte(0x80 | ((i_codePoint >> 12) & 0x3F)));
			io_text.push_back(byte(0x80 | ((i_codePoint >> 6) & 0x3F)));
			io_text.push_back(byte(0x80 | (i_codePoint & 0x3F)));
		}
	}

	// Decodes one code point at io_position and moves past it. An ill-formed sequence gives
	// U+FFFD and moves past its maximal subpart: the lead byte and as many following bytes as
	// could still have belonged to a well-formed sequence (the Unicode recommendation).
	char32_t DecodeUtf8(const unsigned char*& io_position)
	{
		const unsigned char lead = *io_position++;
		if (lead < 0x80)
		{
			return lead;
		}
		std::uint8_t continuationCount;
		// The range of the second byte alone depends on the lead byte; later ones may be anything
		// from 0x80 to 0xBF.
		unsigned char secondMinimum = 0x80, secondMaximum = 0xBF;
		char32_t codePoint;
		if ((lead >= 0xC2) && (lead <= 0xDF))
		{
			continuationCount = 1;
			codePoint = lead & 0x1Fu;
		}
		else if ((lead >= 0xE0) && (lead <= 0xEF))
		{
			continuationCount = 2;
			codePoint = lead & 0x0Fu;
			if (lead == 0xE0)
			{
				secondMinimum = 0xA0;    // no overlong forms
			}
			else if (lead == 0xED)
			{
				secondMaximum = 0x9F;    // no surrogates
			}
		}
		else if ((lead >= 0xF0) && (lead <= 0xF4))
		{
			continuationCount = 3;
			codePoint = lead & 0x07u;
			if (lead == 0xF0)
			{
				secondMinimum = 0x90;    // no overlong forms
			}
			else if (lead == 0xF4)
			{
				secondMaximum = 0x8F;    // nothing above U+10FFFF
			}
		}
		else
		{
			// A stray continuation byte, 0xC0, 0xC1 or anything above 0xF4 can't start a sequence,
			// so that one byte is replaced by itself.
			return s_replacementCharacter;
		}
		for (std::uint8_t i = 0; i < continuationCount; ++i)
		{
			const unsigned char minimum = (i == 0) ? secondMinimum : 0x80;
			const unsigned char maximum = (i == 0) ? secondMaximum : 0xBF;
			const unsigned char next = *io_position;
			// The terminating zero is never in range, so this stops at the end of the string
			if ((next < minimum) || (next > maximum))
			{
				// The byte that didn't fit is not consumed, as it may start the next character: E2
				// 82 41 gives U+FFFD and then "A".
				return s_replacementCharacter;
			}
			codePoint = (codePoint << 6) | (next & 0x3Fu);
			++io_position;
		}
		return codePoint;
	}
}

std::u16string quellon::Text::Utf8ToUtf16(const char* const i_utf8)
{
	if (!i_utf8)
	{
		Log::Error(QUELLON_PLATFORM_NAME " couldn't calculate how many code units are required to convert a UTF-8 string to UTF-16: %s\n\tThe UTF-8 string is:\n%s",
			System::GetLastErrorText(Platform::GetInvalidArgumentError()).c_str(), "(null)");
		return u"INVALIDCONVERSION";
	}
	std::u16string utf16;
	const unsigned char* position = reinterpret_cast<const unsigned char*>(i_utf8);
	// Each call moves on by at least one byte and never past the terminating zero, so the loop
	// ends even on a truncated last character.
	while (*position != 0)
	{
		AppendUtf16(utf16, DecodeUtf8(position));
	}
	return utf16;
}

std::string quellon::Text::Utf16ToUtf8(const char16_t* const i_utf16)
{
	if (!i_utf16)
	{
		Log::Error(QUELLON_PLATFORM_NAME " couldn't calculate how many code units are required to convert a UTF-16 string to UTF-8: %s",
			System::GetLastErrorText(Platform::GetInvalidArgumentError()).c_str());
		return "INVALIDCONVERSION";
	}
	std::string utf8;
	for (const char16_t* position = i_utf16; *position != 0; ++position)
	{
		const char16_t unit = *position;
		// Reading one unit ahead stays inside the string: after the last unit it finds the
		// terminating zero, which is no low surrogate.
		if ((unit >= 0xD800) && (unit <= 0xDBFF) && (position[1] >= 0xDC00) && (position[1] <= 0xDFFF))
		{
			const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | static_cast<char32_t>(position[1] - 0xDC00));
			AppendUtf8(utf8, codePoint);
			++position;
		}
		else if ((unit >= 0xD800) && (unit <= 0xDFFF))
		{
			// Only the lone surrogate is used up; the unit after it is examined on its own.
			AppendUtf8(utf8, s_replacementCharacter);
		}
		else
		{
			AppendUtf8(utf8, unit);
		}
	}
	return utf8;
}

namespace quellon::Text
{
	namespace
	{
		bool IsControlByte(const char i_byte)
		{
			// Where char is signed, bytes from 0x80 up would be negative and count as below 0x20,
			// which would escape all non-ASCII text.
			const auto byte = static_cast<unsigned char>(i_byte);
			return (byte < 0x20 && byte != '\t') || byte == 0x7F;
		}
	}

	// Line breaks are escaped too, tabs are kept: byte 0x1B becomes the four characters \x1b. A
	// backslash already in the text stays as it is, so the result can't be reliably turned back.
	void AppendEscapingControlBytes(std::string& io_text, const std::string_view i_text)
	{
		constexpr char digits[] = "0123456789abcdef";
		for (const char byte : i_text)
		{
			if (IsControlByte(byte))
			{
				const auto value = static_cast<unsigned char>(byte);
				io_text += "\\x";
				io_text += digits[value >> 4];
				io_text += digits[value & 0x0F];
			}
			else
			{
				io_text += byte;
			}
		}
	}

	std::string EscapeControlBytes(const std::string_view i_text)
	{
		std::string escaped;
		// Only a lower bound, since each escaped byte grows to four.
		escaped.reserve(i_text.size());
		AppendEscapingControlBytes(escaped, i_text);
		return escaped;
	}

	bool HasControlBytes(const std::string_view i_text)
	{
		for (const char byte : i_text)
		{
			if (IsControlByte(byte))
			{
				return true;
			}
		}
		return false;
	}
}

std::string quellon::Text::ShortenForASentence(const std::string_view i_text)
{
	constexpr std::size_t headSize = 100;
	constexpr std::string_view gap = "...";
	// Sizes are in bytes, and head, gap and tail together give exactly the limit. A limit below
	// 103 would wrap this unsigned subtraction.
	constexpr std::size_t tailSize = LongestInASentence - headSize - gap.size();
	if (i_text.size() <= LongestInASentence)
	{
		return std::string(i_text);
	}
	const auto isContinuation = [&](const std::size_t i_at) { return (static_cast<unsigned char>(i_text[i_at]) & 0xC0) == 0x80; };
	std::size_t headEnd = headSize;
	// Both cuts move away from the gap, so no well-formed character is split and the result can
	// only get shorter. With a two-byte character at 99 and 100, the head ends at 99 and drops it
	// whole.
	while ((headEnd > 0) && isContinuation(headEnd))
	{
		--headEnd;
	}
	std::size_t tailStart = i_text.size() - tailSize;
	while ((tailStart < i_text.size()) && isContinuation(tailStart))
	{
		++tailStart;
	}
	std::string shortened(i_text.substr(0, headEnd));
	shortened += gap;
	shortened += i_text.substr(tailStart);
	return shortened;
}

/*
 * Moves an input table between its three forms: the line-based text, an sSource in memory and the
 * binary bytes that cInputBuffer loads. ParseSource feeds the text line by line to a
 * cSourceParser, whose Finish hands over the result only when it is complete. LoadTable turns that
 * result into bytes with BuildFile and gives them to the loader. GetSource and PrintSource go the
 * other way, from a loaded table to text. The limits that ParseLine enforces are what let
 * BuildFile narrow counts and offsets without losing anything.
 */
#include "Game/Rules/InputTableSource.h"

#include "Engine/Foundation/Text.h"
#include "Game/Rules/cInputBuffer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace quellon::InputTableSource
{
	namespace
	{
		// The file is little-endian whatever the machine is
		void AppendUint16(std::vector<std::uint8_t>& io_bytes, const std::uint16_t i_value)
		{
			// Low byte first: 0x1234 is stored as 34 12.
			io_bytes.push_back(static_cast<std::uint8_t>(i_value & 0xFF));
			io_bytes.push_back(static_cast<std::uint8_t>(i_value >> 8));
		}

		void AppendUint32(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			// Shifting the value instead of copying its memory gives the same bytes on every
			// machine.
			for (int shift = 0; shift < 32; shift += 8)
			{
				io_bytes.push_back(static_cast<std::uint8_t>((i_value >> shift) & 0xFF));
			}
		}

		bool IsBlank(const char i_character)
		{
			return i_character == ' ' || i_character == '\t';
		}

		// On failure o_value keeps what it held.
		bool ParseInteger(const std::string& i_word, const long i_minimum, const long i_maximum, long& o_value)
		{
			// strtol would read an empty word as 0 with its end at the terminator, which looks
			// like a valid number.
			if (i_word.empty())
			{
				return false;
			}
			char* end = nullptr;
			// strtol sets errno on overflow but doesn't reset it on success, so an old error would
			// otherwise refuse a good number.
			errno = 0;
			const long value = std::strtol(i_word.c_str(), &end, 10);
			// The end check refuses words that are only partly a number, such as "12x".
			if (errno != 0 || *end != '\0' || value < i_minimum || value > i_maximum)
			{
				return false;
			}
			o_value = value;
			return true;
		}

		bool ParseSeconds(const std::string& i_word, float& o_value)
		{
			if (i_word.empty())
			{
				return false;
			}
			char* end = nullptr;
			const float value = std::strtof(i_word.c_str(), &end);
			// strtof accepts "inf" and "nan", and gives infinity for a number too large for a
			// float; the finite check refuses all three.
			if (*end != '\0' || !std::isfinite(value) || value < 0.0f)
			{
				return false;
			}
			o_value = value;
			return true;
		}
	}

	// Each statement is checked completely before anything is stored, so a refused line leaves the
	// parser as it was.
	bool cSourceParser::ParseLine(std::string_view i_line, std::string& o_errorMessage)
	{
		std::vector<std::string> word;
		for (const std::string_view w : SplitWords(StripComment(i_line)))
		{
			// Copied to strings because strtol and strtof need text that ends with a 0 byte, which
			// a view doesn't promise.
			word.emplace_back(w);
		}
		const auto fail = [&](const std::string& i_what)
		{
			o_errorMessage = i_what;
			return false;
		};
		if (word.empty())
		{
			return true;
		}
		if (word[0] == "capacity")
		{
			long capacity = 0;
			// The word count is tested first, so word[1] is read only when it exists. The upper
			// limit is what one byte of the file can hold, and the loader refuses a capacity of 0.
			if (word.size() != 2 || !ParseInteger(word[1], 1, 255, capacity))
			{
				return fail("expected \"capacity <1 to 255>\"");
			}
			if (hasCapacity)
			{
				return fail("the capacity is given twice");
			}
			source.capacity = static_cast<std::uint8_t>(capacity);
			hasCapacity = true;
		}
		else if (word[0] == "duplicates")
		{
			if (word.size() != 2 || (word[1] != "yes" && word[1] != "no"))
			{
				return fail("expected \"duplicates yes\" or \"duplicates no\"");
			}
			if (hasDuplicates)
			{
				return fail("duplicates is given twice");
			}
			source.areDuplicatesAllowed = word[1] == "yes";
			hasDuplicates = true;
		}
		else if (word[0] == "input")
		{
			sSourceInput input;
			long priority = 0;
			// In "input Jump window 0.2 priority 3" the values are words 1, 3 and 5, and the words
			// between them must match exactly.
			if (word.size() != 6 || word[2] != "window" || word[4] != "priority" || !ParseSeconds(word[3], input.bufferWindow)
				|| !ParseInteger(word[5], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), priority))
			{
				return fail("expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"");
			}
			// Splitting has already taken out blanks and "#", so control bytes are what can still
			// make a name bad here.
			if (std::string why; !IsValidName(word[1], why))
			{
				return fail(why);
			}
			// 255 is the index that means no input
			if (source.inputs.size() >= 255)
			{
				return fail("a file holds at most 255 inputs");
			}
			input.name = word[1];
			input.priority = static_cast<std::int16_t>(priority);
			// Every name must start at an offset that fits the record's 16 bits
			if (nameAreaSize > std::numeric_limits<std::uint16_t>::max())
			{
				return fail("the names are too long for 16-bit offsets");
			}
			// The extra 1 is the 0 byte after each name. After "Jump" and "Kick" the size is 10,
			// which is the offset where a third name would start.
			nameAreaSize += input.name.size() + 1;
			source.inputs.push_back(input);
		}
		else
		{
			return fail("unknown statement \"" + Text::EscapeControlBytes(word[0]) + "\"");
		}
		return true;
	}

	bool cSourceParser::Finish(sSource& o_source, std::string& o_errorMessage)
	{
		const bool isComplete = hasCapacity && hasDuplicates && !source.inputs.empty();
		if (isComplete)
		{
			// The move leaves the member in an unspecified state; the reset below makes it and the
			// flags fresh, so one parser can read several tables in turn. An incomplete source
			// leaves o_source alone.
			o_source = std::move(source);
		}
		else
		{
			o_errorMessage = "the source needs a capacity, a duplicates line and at least one input";
		}
		*this = cSourceParser{};
		return isComplete;
	}

	// The result is a view into the caller's text and lives no longer than that text.
	std::string_view StripComment(std::string_view i_line)
	{
		if (const auto comment = i_line.find('#'); comment != std::string_view::npos)
		{
			i_line = i_line.substr(0, comment);
		}
		// The CR has to go before the blanks: IsBlank doesn't count it, so in "capacity 4 \r" it
		// would shield the blank in front of it. With a comment, the CR was cut off together with
		// it.
		if (!i_line.empty() && i_line.back() == '\r')
		{
			i_line.remove_suffix(1);
		}
		while (!i_line.empty() && IsBlank(i_line.back()))
		{
			i_line.remove_suffix(1);
		}
		return i_line;
	}

	std::vector<std::string_view> SplitWords(const std::string_view i_line)
	{
		std::vector<std::string_view> words;
		std::size_t position = 0;
		while (position < i_line.size())
		{
			while (position < i_line.size() && IsBlank(i_line[position]))
			{
				++position;
			}
			const std::size_t start = position;
			while (position < i_line.size() && !IsBlank(i_line[position]))
			{
				++position;
			}
			// Blanks at the end of the line leave start and position equal, which must not add an
			// empty word.
			if (position > start)
			{
				words.push_back(i_line.substr(start, position - start));
			}
		}
		return words;
	}

	std::string_view SkipByteOrderMark(const std::string_view i_text)
	{
		constexpr std::string_view mark = "\xEF\xBB\xBF";
		return i_text.starts_with(mark) ? i_text.substr(mark.size()) : i_text;
	}

	bool IsValidName(const std::string_view i_name, std::string& o_why)
	{
		// The loader ends a name at its first 0 byte, so one inside would cut it (and make two names
		// equal); blanks and '#' would not read back, and control bytes would reach terminals
		const bool isValid = !i_name.empty() && !Text::HasControlBytes(i_name) && i_name.find_first_of(" #") == std::string_view::npos;
		// A tab is refused as a control byte, which is why the character search doesn't list it.
		// o_why is written only for a bad name.
		if (!isValid)
		{
			o_why = "bad input name \"" + Text::EscapeControlBytes(i_name) + "\": a name has no control bytes, blanks or \"#\"";
		}
		return isValid;
	}

	bool CanHold(const sSource& i_source, std::string& o_why)
	{
		// These checks come first so that the message can name the input at fault; the round trip
		// below gives only a general one.
		for (const auto& input : i_source.inputs)
		{
			if (!IsValidName(input.name, o_why))
			{
				return false;
			}
			if (!std::isfinite(input.bufferWindow) || input.bufferWindow < 0.0f)
			{
				o_why = "the window of " + Text::EscapeControlBytes(input.name) + " is no finite number of seconds, 0 or more";
				return false;
			}
		}
		// The last word: the text reads back to the same table
		sSource readBack;
		// Reading the text back also catches what the loop doesn't look at: a capacity of 0, no
		// inputs, more than 255 inputs, or names too long for 16-bit offsets.
		if (!ParseSource(PrintSource(i_source), readBack, o_why) || readBack != i_source)
		{
			o_why = "its text doesn't read back to the same table";
			return false;
		}
		return true;
	}

	bool ParseSource(const std::string& i_text, sSource& o_source, std::string& o_errorMessage)
	{
		// Emptied first, so a failure at any line leaves no part of an earlier table behind.
		o_source = sSource{};
		cSourceParser parser;
		std::istringstream lines{ std::string(SkipByteOrderMark(i_text)) };
		std::string line;
		unsigned lineNumber = 0;
		while (std::getline(lines, line))
		{
			// Blank and comment lines count too, so the number matches what an editor shows.
			++lineNumber;
			std::string message;
			if (!parser.ParseLine(line, message))
			{
				o_errorMessage = "line " + std::to_string(lineNumber) + ": " + message;
				return false;
			}
		}
		return parser.Finish(o_source, o_errorMessage);
	}

	// The header takes 8 bytes and each record 8 more. With the inputs "Jump" and "Kick" the file
	// is 8 + 16 + 10 = 34 bytes long.
	std::vector<std::uint8_t> BuildFile(const sSource& i_source)
	{
		std::vector<std::uint8_t> bytes;
		AppendUint32(bytes, 0);    // reserved
		bytes.push_back(i_source.capacity);
		bytes.push_back(i_source.areDuplicatesAllowed ? 1 : 0);
		// The count has one byte, so 256 inputs would be written as 0; ParseLine stops at 255.
		bytes.push_back(static_cast<std::uint8_t>(i_source.inputs.size()));
		bytes.push_back(0);    // reserved
		std::size_t nameOffset = 0;
		for (const auto& input : i_source.inputs)
		{
			std::uint32_t windowBits = 0;
			// Stores the float's exact bits: 1.0f is 0x3F800000 and ends up as 00 00 80 3F.
			std::memcpy(&windowBits, &input.bufferWindow, sizeof(windowBits));
			AppendUint32(bytes, windowBits);
			AppendUint16(bytes, static_cast<std::uint16_t>(input.priority));
			// Counted from the start of the name area, not of the file.
			AppendUint16(bytes, static_cast<std::uint16_t>(nameOffset));
			nameOffset += input.name.size() + 1;
		}
		// The names must follow in the order of the records, or the offsets written above would
		// point at the wrong ones.
		for (const auto& input : i_source.inputs)
		{
			bytes.insert(bytes.end(), input.name.begin(), input.name.end());
			// The loader also requires the last byte of the file to be 0, which the last name's
			// terminator provides.
			bytes.push_back(0);
		}
		return bytes;
	}

	// Nothing is checked here; CanHold tells whether the text will read back.
	std::string PrintSource(const sSource& i_source)
	{
		std::string text = "capacity " + std::to_string(i_source.capacity) + "\nduplicates " + (i_source.areDuplicatesAllowed ? "yes" : "no") + "\n";
		for (const auto& input : i_source.inputs)
		{
			text += "input " + input.name + " window ";
			AppendSeconds(text, input.bufferWindow);
			text += " priority " + std::to_string(input.priority) + "\n";
		}
		return text;
	}

	// The shortest text that reads back as the same float
	void AppendSeconds(std::string& io_text, const float i_seconds)
	{
		char digits[32];
#if defined(__cpp_lib_to_chars) && (__cpp_lib_to_chars >= 201611L)
		const auto written = std::to_chars(digits, digits + sizeof(digits), i_seconds);
		// to_chars writes no 0 byte, so the end comes from the pointer it returns.
		io_text.append(digits, written.ptr);
#else
		// The web build's C++ library has no floating-point to_chars: the fewest significant digits
		// that read back the same
		for (int precision = 1; precision <= 9; ++precision)
		{
			const int length = std::snprintf(digits, sizeof(digits), "%.*g", precision, static_cast<double>(i_seconds));
			// 0.25 doesn't read back from one digit, so it is written with two. Nine digits are
			// enough for any float, so the last round is accepted without comparing.
			if ((length > 0) && ((precision == 9) || (std::strtof(digits, nullptr) == i_seconds)))
			{
				io_text.append(digits, static_cast<std::size_t>(length));
				return;
			}
		}
#endif
	}

	sSource GetSource(const cInputBuffer& i_table)
	{
		sSource source;
		source.capacity = i_table.GetBufferCapacity();
		source.areDuplicatesAllowed = i_table.AreDuplicatesAllowed();
		for (std::size_t i = 0; i < i_table.GetInputCount(); ++i)
		{
			const auto input = static_cast<std::uint8_t>(i);
			const sInputDefinition& definition = i_table.GetInputDefinition(input);
			// The name is copied, so the source doesn't depend on the table afterwards. The name
			// offset is left out because BuildFile works out new ones.
			source.inputs.push_back({ i_table.GetInputName(input), definition.bufferWindow, definition.priority });
		}
		return source;
	}

	cResultCode LoadTable(const sSource& i_source, const char* i_name, cInputBuffer& o_table)
	{
		const std::vector<std::uint8_t> bytes = BuildFile(i_source);
		// The loader copies what it keeps, so the bytes may go away when this returns.
		return o_table.LoadFromMemory(i_name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
	}
}

/*
 * Turns the readable text of an input table into the bytes of the binary file, in two steps that
 * share only an sSource. ParseSource takes the text line by line, stops at the first line it can't
 * accept and checks every range and limit that the binary format sets. BuildFile checks nothing:
 * it narrows counts, offsets and priorities with plain casts and so relies on a source that keeps
 * those limits. Both keep the same running sum of name lengths, so a change to how names are
 * stored has to be made in both.
 */
#include "tools/inputbuffer/InputBufferSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace quellon::InputBufferTool
{
	namespace
	{
		// The file is little-endian whatever the machine is
		void AppendUint16(std::vector<std::uint8_t>& io_bytes, const std::uint16_t i_value)
		{
			io_bytes.push_back(static_cast<std::uint8_t>(i_value & 0xFF));
			io_bytes.push_back(static_cast<std::uint8_t>(i_value >> 8));
		}

		// Lowest byte first: 0x3F800000 goes out as 00 00 80 3F.
		void AppendUint32(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			for (int shift = 0; shift < 32; shift += 8)
			{
				io_bytes.push_back(static_cast<std::uint8_t>((i_value >> shift) & 0xFF));
			}
		}

		// The whole word must be a decimal number within the two limits, both included. o_value is
		// written only on success.
		bool ParseInteger(const std::string& i_word, const long i_minimum, const long i_maximum, long& o_value)
		{
			if (i_word.empty())
			{
				return false;
			}
			char* end = nullptr;
			// strtol sets errno when a number overflows but doesn't clear it on success, so an
			// older error would otherwise reject a good word.
			errno = 0;
			const long value = std::strtol(i_word.c_str(), &end, 10);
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
			// strtof also accepts "inf" and "nan", and turns a number too large for a float into
			// infinity; isfinite rejects all of these. A unit after the number, as in "0.2s",
			// leaves end on the 's' and fails too.
			if (*end != '\0' || !std::isfinite(value) || value < 0.0f)
			{
				return false;
			}
			o_value = value;
			return true;
		}
	}

	bool ParseSource(const std::string& i_text, sSource& o_source, std::string& o_errorMessage)
	{
		// Starts from an empty source, so nothing of an earlier parse stays. After a failure it
		// holds the statements accepted before the bad line.
		o_source = sSource{};
		bool hasCapacity = false, hasDuplicates = false;
		// The offset at which the next name will start, ending zeros included.
		std::size_t nameAreaSize = 0;
		std::istringstream lines(i_text);
		std::string line;
		unsigned lineNumber = 0;
		const auto fail = [&](const std::string& i_what)
		{
			o_errorMessage = "line " + std::to_string(lineNumber) + ": " + i_what;
			return false;
		};
		while (std::getline(lines, line))
		{
			++lineNumber;
			if (const auto comment = line.find('#'); comment != std::string::npos)
			{
				line.erase(comment);
			}
			// Splitting at white space also drops the '\r' of a file with CR LF line ends.
			std::istringstream words(line);
			std::vector<std::string> word;
			for (std::string w; words >> w;)
			{
				word.push_back(w);
			}
			if (word.empty())
			{
				continue;
			}
			if (word[0] == "capacity")
			{
				long capacity = 0;
				if (word.size() != 2 || !ParseInteger(word[1], 1, 255, capacity))
				{
					return fail("expected \"capacity <1 to 255>\"");
				}
				if (hasCapacity)
				{
					return fail("the capacity is given twice");
				}
				o_source.capacity = static_cast<std::uint8_t>(capacity);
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
				o_source.areDuplicatesAllowed = word[1] == "yes";
				hasDuplicates = true;
			}
			else if (word[0] == "input")
			{
				sSourceInput input;
				long priority = 0;
				// The word count is tested first, because the later tests index up to word[5].
				if (word.size() != 6 || word[2] != "window" || word[4] != "priority" || !ParseSeconds(word[3], input.bufferWindow)
					|| !ParseInteger(word[5], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), priority))
				{
					return fail("expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"");
				}
				// 255 is the index that means no input
				if (o_source.inputs.size() >= 255)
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
				// The test above looks at where this name starts, not where it ends, so the last
				// name may run past 65535. "Jump" and "Dash" start at 0 and 5, and a third name
				// would start at 10.
				nameAreaSize += input.name.size() + 1;
				o_source.inputs.push_back(input);
			}
			else
			{
				return fail("unknown statement \"" + word[0] + "\"");
			}
		}
		if (!hasCapacity || !hasDuplicates || o_source.inputs.empty())
		{
			lineNumber = 0;
			o_errorMessage = "the source needs a capacity, a duplicates line and at least one input";
			return false;
		}
		return true;
	}

	// The header takes 8 bytes and each record 8 more. Name offsets count from the start of the
	// name area, not of the file: with two inputs that area begins at byte 24.
	std::vector<std::uint8_t> BuildFile(const sSource& i_source)
	{
		std::vector<std::uint8_t> bytes;
		AppendUint32(bytes, 0);    // reserved
		bytes.push_back(i_source.capacity);
		bytes.push_back(i_source.areDuplicatesAllowed ? 1 : 0);
		bytes.push_back(static_cast<std::uint8_t>(i_source.inputs.size()));
		bytes.push_back(0);    // reserved
		std::size_t nameOffset = 0;
		for (const auto& input : i_source.inputs)
		{
			std::uint32_t windowBits = 0;
			// Copies the float's bits unchanged; a window of 0.5 is 0x3F000000 and is written as
			// 00 00 00 3F.
			std::memcpy(&windowBits, &input.bufferWindow, sizeof(windowBits));
			AppendUint32(bytes, windowBits);
			// A negative priority keeps its two's complement bits: -1 is written as FF FF.
			AppendUint16(bytes, static_cast<std::uint16_t>(input.priority));
			AppendUint16(bytes, static_cast<std::uint16_t>(nameOffset));
			nameOffset += input.name.size() + 1;
		}
		for (const auto& input : i_source.inputs)
		{
			bytes.insert(bytes.end(), input.name.begin(), input.name.end());
			bytes.push_back(0);
		}
		return bytes;
	}
}

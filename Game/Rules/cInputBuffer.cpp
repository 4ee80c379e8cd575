/*
 * Reads a binary input table into records and a name area, and keeps the waiting presses in the
 * order in which they came. Load checks the file on disk and passes its bytes to LoadFromMemory,
 * which checks them and fills the table. Presses refer to inputs by their index in the table, so
 * loading empties the list as well. The Find methods for presses return positions in that list,
 * which hold only until a press is removed.
 */
#include "Game/Rules/cInputBuffer.h"

#include "Engine/Foundation/Files.h"
#include "Engine/Foundation/Log.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quellon
{
	namespace
	{
		// The file is little-endian whatever the machine is, so fields are assembled from bytes
		std::uint16_t ReadUint16(const std::uint8_t* i_bytes)
		{
			return static_cast<std::uint16_t>(i_bytes[0] | (i_bytes[1] << 8));
		}

		std::uint32_t ReadUint32(const std::uint8_t* i_bytes)
		{
			// Each byte is widened before its shift, because a byte becomes a signed int and 0x80
			// shifted by 24 would not fit in one.
			return static_cast<std::uint32_t>(i_bytes[0]) | (static_cast<std::uint32_t>(i_bytes[1]) << 8)
				| (static_cast<std::uint32_t>(i_bytes[2]) << 16) | (static_cast<std::uint32_t>(i_bytes[3]) << 24);
		}

		// Bytes 0 to 3 are the window, 4 and 5 the priority, 6 and 7 the name offset, as BuildFile
		// writes them. The window is taken as it stands, even if it is negative or not a number;
		// CanHold looks for those.
		sInputDefinition ReadInputDefinition(const std::uint8_t* i_bytes)
		{
			sInputDefinition definition;
			const std::uint32_t windowBits = ReadUint32(i_bytes);
			std::memcpy(&definition.bufferWindow, &windowBits, sizeof(definition.bufferWindow));
			const std::uint16_t priorityBits = ReadUint16(i_bytes + 4);
			std::memcpy(&definition.priority, &priorityBits, sizeof(definition.priority));
			definition.nameOffset = ReadUint16(i_bytes + 6);
			return definition;
		}
	}

	void cInputBuffer::ClearTable()
	{
		inputDefinitions.clear();
		nameArea.clear();
		// The presses hold indices into the records that were just dropped, so they can't outlive
		// them.
		bufferedPresses.clear();
		bufferCapacity = 0;
		areDuplicatesAllowed = false;
	}

	cResultCode cInputBuffer::Load(const char* i_path)
	{
		// Cleared before any check, so a failed load leaves an empty table and not the previous
		// one.
		ClearTable();
		// Looked at before the file is opened: opening a pipe waits for a writer, and reading a huge
		// file costs its size in time and memory before the size could refuse it
		{
			namespace fs = std::filesystem;
			std::error_code error;
			// Going through char8_t makes the path UTF-8 on every platform; Windows would read
			// plain char in its own code page.
			const fs::path path(std::u8string_view(reinterpret_cast<const char8_t*>(i_path)));
			const fs::file_status status = fs::status(path, error);
			// A missing file passes this check and the next, and is reported by LoadWholeFile
			// below with its reason.
			if (fs::exists(status) && !fs::is_regular_file(status))
			{
				Log::Error("The input buffer file %s couldn't be loaded: it is not a regular file", i_path);
				return ResultCodes::InvalidFile;
			}
			if (const std::uintmax_t size = fs::file_size(path, error); !error && size > LargestFileSize)
			{
				Log::Error("The input buffer file %s couldn't be loaded: it is %llu bytes, more than any input buffer file needs (at most %u)", i_path,
					static_cast<unsigned long long>(size), static_cast<unsigned>(LargestFileSize));
				return ResultCodes::InvalidFile;
			}
		}
		sDataBuffer file;
		std::string errorMessage;
		const cResultCode loadResult = Files::LoadWholeFile(i_path, file, &errorMessage);
		if (loadResult.IsFailure())
		{
			file.Free();
			Log::Error("The input buffer file %s couldn't be loaded: %s", i_path, errorMessage.c_str());
			return ResultCodes::InvalidFile;
		}
		const cResultCode result = LoadFromMemory(i_path, file.data, file.size);
		// Can be freed here because LoadFromMemory has copied the records and names.
		file.Free();
		return result;
	}

	cResultCode cInputBuffer::LoadFromMemory(const char* i_path, const std::uint8_t* i_bytes, const std::uint32_t i_size)
	{
		ClearTable();
		const std::uint8_t* const bytes = i_bytes;
		const std::uint32_t size = i_size;
		cResultCode result = ResultCodes::Success;
		// The header's fields may be read only once the size is known to cover them.
		if (size < HeaderSize)
		{
			Log::Error("The input buffer file %s is only %u bytes, which is too small to be an input buffer", i_path, size);
			result = ResultCodes::InvalidFile;
		}
		else
		{
			const std::uint8_t capacity = bytes[4];
			const std::uint8_t duplicatesFlag = bytes[5];
			const std::uint8_t inputCount = bytes[6];
			const std::size_t recordsEnd = HeaderSize + RecordSize * inputCount;
			// At least one byte must follow the records, and the last must be 0. That final 0 ends
			// any name that starts inside the name area, so strcmp and strlen can't run past it.
			if (recordsEnd >= size || inputCount == 0 || capacity == 0 || bytes[size - 1] != 0)
			{
				Log::Error("The input buffer file %s is %u bytes and says that it has %u inputs, which doesn't match",
					i_path, size, static_cast<unsigned>(inputCount));
				result = ResultCodes::InvalidFile;
			}
			else
			{
				inputDefinitions.reserve(inputCount);
				for (std::size_t i = 0; i < inputCount; ++i)
				{
					inputDefinitions.push_back(ReadInputDefinition(bytes + HeaderSize + RecordSize * i));
				}
				nameArea.assign(bytes + recordsEnd, bytes + size);
				bufferCapacity = capacity;
				areDuplicatesAllowed = duplicatesFlag != 0;
				// AppendPress stops at the capacity, so adding a press never has to allocate.
				bufferedPresses.reserve(capacity);

				for (const auto& definition : inputDefinitions)
				{
					if (definition.nameOffset >= nameArea.size())
					{
						Log::Error("The input buffer file %s has an input name that is outside of the file", i_path);
						// With no records left, GetInputName and AppendPress treat every index as
						// out of range.
						inputDefinitions.clear();
						nameArea.clear();
						result = ResultCodes::InvalidFile;
						// The clear has invalidated the loop's iterators, so the loop must not go
						// on.
						break;
					}
				}
			}
		}
		return result;
	}

	// When two inputs share a name, the first one is found. A miss is logged.
	std::uint8_t cInputBuffer::FindInput(const char* i_name) const
	{
		for (std::size_t i = 0; i < inputDefinitions.size(); ++i)
		{
			if (std::strcmp(nameArea.data() + inputDefinitions[i].nameOffset, i_name) == 0)
			{
				return static_cast<std::uint8_t>(i);
			}
		}
		Log::Error("There is no input named \"%s\" in the input buffer", i_name);
		return NoInput;
	}

	// The pointer leads into the name area, so it holds only until the next load. NoInput, like
	// any index past the end, gives an empty text.
	const char* cInputBuffer::GetInputName(const std::uint8_t i_input) const
	{
		if (i_input >= inputDefinitions.size())
		{
			return "";
		}
		return nameArea.data() + inputDefinitions[i_input].nameOffset;
	}

	std::string cInputBuffer::DescribeInputs(const std::span<const std::uint8_t> i_inputs) const
	{
		std::string text;
		DescribeInputs(i_inputs, text);
		return text;
	}

	std::string cInputBuffer::DescribeBufferedPresses() const
	{
		std::string text;
		DescribeBufferedPresses(text);
		return text;
	}

	// Replaces the text instead of adding to it, so a caller can use one string again and again.
	void cInputBuffer::DescribeInputs(const std::span<const std::uint8_t> i_inputs, std::string& o_text) const
	{
		o_text.clear();
		if (i_inputs.empty())
		{
			o_text = "nothing";
			return;
		}
		for (const auto input : i_inputs)
		{
			if (!o_text.empty())
			{
				o_text += ", ";
			}
			o_text += GetInputName(input);
		}
	}

	void cInputBuffer::DescribeBufferedPresses(std::string& o_text) const
	{
		// At most 255 presses wait, so the list fits on the stack
		std::uint8_t inputs[256];
		std::size_t count = 0;
		for (const auto& press : bufferedPresses)
		{
			inputs[count++] = press.input;
		}
		DescribeInputs(std::span<const std::uint8_t>(inputs, count), o_text);
	}

	std::size_t cInputBuffer::GetLongestDescriptionLength(const std::size_t i_count) const
	{
		std::size_t longestName = 0;
		for (std::size_t input = 0; input < inputDefinitions.size(); ++input)
		{
			longestName = std::max(longestName, std::strlen(GetInputName(static_cast<std::uint8_t>(input))));
		}
		// Counts a separator for each name, one more than is written: 3 presses with names of up
		// to 4 letters give 3 * 6 = 18, while the text has at most 16. The lower limit is the word
		// written for an empty list.
		return std::max(sizeof("nothing") - 1, i_count * (longestName + 2));
	}

	// Gives a position in the list of presses, or -1 when none qualifies. An empty filter lets
	// every input through.
	std::int32_t cInputBuffer::FindHighestPriority(const std::span<const std::uint8_t> i_filter) const
	{
		std::int32_t best = -1;
		for (std::size_t position = 0; position < bufferedPresses.size(); ++position)
		{
			const std::uint8_t input = bufferedPresses[position].input;
			if (!i_filter.empty() && std::find(i_filter.begin(), i_filter.end(), input) == i_filter.end())
			{
				continue;
			}
			// Only a higher priority replaces the best, so the oldest press wins a tie: priorities
			// 2, 5, 5 give position 1. Testing best first keeps -1 from being used as an index.
			if (best < 0 || inputDefinitions[input].priority > inputDefinitions[bufferedPresses[best].input].priority)
			{
				best = static_cast<std::int32_t>(position);
			}
		}
		return best;
	}

	std::uint8_t cInputBuffer::TakeHighestPriority(const std::span<const std::uint8_t> i_filter)
	{
		const std::int32_t position = FindHighestPriority(i_filter);
		if (position < 0)
		{
			return NoInput;
		}
		// Read before the removal, which moves the later presses into this position.
		const std::uint8_t input = bufferedPresses[position].input;
		RemovePressAt(static_cast<std::size_t>(position));
		return input;
	}

	bool cInputBuffer::AppendPress(const std::uint8_t i_input)
	{
		// A full list refuses the new press and keeps the old ones. The index check is what lets
		// FindHighestPriority look up records without checking. Whether duplicates are allowed is
		// not looked at here.
		if (bufferedPresses.size() >= bufferCapacity || i_input >= inputDefinitions.size())
		{
			return false;
		}
		bufferedPresses.push_back(sBufferedPress{ i_input, 0.0f });
		return true;
	}

	void cInputBuffer::RemovePressAt(const std::size_t i_position)
	{
		// A position past the end is ignored, so RemoveOldestPress does nothing on an empty list.
		if (i_position < bufferedPresses.size())
		{
			bufferedPresses.erase(bufferedPresses.begin() + static_cast<std::ptrdiff_t>(i_position));
		}
	}

	void cInputBuffer::RemoveOldestPress()
	{
		// Presses are added at the end and removals keep their order, so the oldest is at the
		// front.
		RemovePressAt(0);
	}

	// Drops only the presses; the table stays loaded, unlike with ClearTable.
	void cInputBuffer::ClearPresses()
	{
		bufferedPresses.clear();
	}

	// Searching from the front makes the first match the oldest; -1 means that no such press
	// waits.
	std::int32_t cInputBuffer::FindOldestPressOf(const std::uint8_t i_input) const
	{
		for (std::size_t position = 0; position < bufferedPresses.size(); ++position)
		{
			if (bufferedPresses[position].input == i_input)
			{
				return static_cast<std::int32_t>(position);
			}
		}
		return -1;
	}
}

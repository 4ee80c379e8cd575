// An input buffer file's bytes through the loader's checks, then through everything that reads
// the table: every name must be a terminated string inside the file, and the buffer must take
// presses up to its capacity without reading outside the table.
#include "Game/Rules/cInputBuffer.h"
#include "fuzz/FuzzerWorkingDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	quellon::Fuzzing::EnterWorkingDirectory();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const i_data, const std::size_t i_size)
{
	using namespace quellon;
	if (i_size > UINT32_MAX)
	{
		return -1;
	}
	std::vector<std::uint8_t> bytes(i_data, i_data + i_size);
	cInputBuffer table;
	const auto result = table.LoadFromMemory("fuzz.inputbuffer", bytes.data(), static_cast<std::uint32_t>(i_size));
	// The file's bytes are gone once loaded, as they are in Load
	bytes.clear();
	bytes.shrink_to_fit();
	if (result.IsFailure())
	{
		if (table.GetInputCount() != 0)
		{
			std::abort();
		}
		// A failed load leaves a table that refuses every press
		if (table.AppendPress(0))
		{
			std::abort();
		}
	}
	else
	{
		const auto inputCount = table.GetInputCount();
		if (inputCount == 0 || inputCount >= NoInput + 1 || table.GetBufferCapacity() == 0)
		{
			std::abort();
		}
		std::vector<std::uint8_t> all;
		for (std::size_t i = 0; i < inputCount; ++i)
		{
			const auto input = static_cast<std::uint8_t>(i);
			const char* const name = table.GetInputName(input);
			// Reads the name to its end: the address checks see one that runs off the table
			const std::size_t length = std::strlen(name);
			(void)length;
			(void)table.GetInputDefinition(input);
			all.push_back(input);
		}
		(void)table.DescribeInputs(all);
		for (std::size_t i = 0; i < table.GetBufferCapacity(); ++i)
		{
			if (!table.AppendPress(static_cast<std::uint8_t>(i % inputCount)))
			{
				std::abort();
			}
		}
		if (table.AppendPress(0) || table.GetBufferedPressCount() != table.GetBufferCapacity())
		{
			std::abort();
		}
		(void)table.DescribeBufferedPresses();
		while (table.TakeHighestPriority({}) != NoInput)
		{
		}
		if (table.GetBufferedPressCount() != 0)
		{
			std::abort();
		}
	}
	quellon::Fuzzing::KeepLogSmall();
	return 0;
}

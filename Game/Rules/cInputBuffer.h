#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Math/FloatEvaluation.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quellon
{
	// An input is its record's position in the table; this index stands for no input at all
	inline constexpr std::uint8_t NoInput = 255;

	// One record of the input buffer file, 8 bytes, in the file's field order
	struct sInputDefinition
	{
		// Seconds that a press of this input may wait before it expires
		float bufferWindow = 0.0f;
		// Greater ranks higher when presses are taken out of the buffer
		std::int16_t priority = 0;
		// Of the input's name, from the start of the name area
		std::uint16_t nameOffset = 0;
	};
	static_assert(sizeof(sInputDefinition) == 8);

	// One press that waits to be used
	struct sBufferedPress
	{
		std::uint8_t input = NoInput;
		// Seconds waited; advances only while expiry is on
		float age = 0.0f;
	};

	// The input table read from the input buffer file, and beside it the presses that wait in the buffer
	class cInputBuffer
	{
	public:
		static constexpr const char* DefaultPath = "data/InputBuffers/combat.inputbuffer";
		static constexpr std::size_t HeaderSize = 8;
		static constexpr std::size_t RecordSize = 8;
		// Larger files are refused before they are read. Names start at 16-bit offsets, so a table of
		// the most inputs fits in 8 + 255 x 8 bytes and 64 KiB of names plus its last name (the largest
		// source that the tool builds is about 70 KB); this leaves that last name well over 128 KiB.
		static constexpr std::uint32_t LargestFileSize = 256u * 1024u;

		// Replaces whatever the table held. The game reads the fixed path; tools and tests may read others.
		cResultCode Load(const char* i_path = DefaultPath);
		// The checks and the table of Load, from a file's bytes already in memory; i_path only names
		// the file in the log
		cResultCode LoadFromMemory(const char* i_path, const std::uint8_t* i_bytes, std::uint32_t i_size);

		// The first input with exactly this name (case-sensitive), or NoInput (logged)
		std::uint8_t FindInput(const char* i_name) const;
		// Empty for an index that is not in the table, NoInput included
		const char* GetInputName(std::uint8_t i_input) const;
		// "nothing" for none, else the names joined by ", "
		std::string DescribeInputs(std::span<const std::uint8_t> i_inputs) const;
		std::string DescribeBufferedPresses() const;
		// The same into o_text, whose storage is reused: no allocation while it has room
		void DescribeInputs(std::span<const std::uint8_t> i_inputs, std::string& o_text) const;
		void DescribeBufferedPresses(std::string& o_text) const;
		// The most characters that a description of i_count inputs of this table can take
		std::size_t GetLongestDescriptionLength(std::size_t i_count) const;

		// Position of the waiting press that ranks highest (oldest among equals), or -1. An empty filter
		// lets every input through, otherwise only the inputs that it names.
		std::int32_t FindHighestPriority(std::span<const std::uint8_t> i_filter) const;
		// Removes that press and returns its input, or NoInput
		std::uint8_t TakeHighestPriority(std::span<const std::uint8_t> i_filter);

		// The waiting presses, oldest first
		// Appends with age 0; refuses (false) when the buffer is full, so the storage reserved at load
		// is never outgrown
		bool AppendPress(std::uint8_t i_input);
		void RemovePressAt(std::size_t i_position);
		void RemoveOldestPress();
		void ClearPresses();
		// Position of the oldest waiting press of the input, or -1
		std::int32_t FindOldestPressOf(std::uint8_t i_input) const;
		std::span<const sBufferedPress> GetBufferedPresses() const { return bufferedPresses; }
		std::span<sBufferedPress> GetBufferedPresses() { return bufferedPresses; }
		std::size_t GetBufferedPressCount() const { return bufferedPresses.size(); }
		// How many presses the reserved storage holds without allocating
		std::size_t GetReservedPressCount() const { return bufferedPresses.capacity(); }

		// The table
		std::size_t GetInputCount() const { return inputDefinitions.size(); }
		// Only for an index smaller than the input count
		const sInputDefinition& GetInputDefinition(std::uint8_t i_input) const { return inputDefinitions[i_input]; }
		std::uint8_t GetBufferCapacity() const { return bufferCapacity; }
		bool AreDuplicatesAllowed() const { return areDuplicatesAllowed; }

	private:
		void ClearTable();

		std::vector<sInputDefinition> inputDefinitions;
		std::vector<char> nameArea;
		std::vector<sBufferedPress> bufferedPresses;
		std::uint8_t bufferCapacity = 0;
		bool areDuplicatesAllowed = false;
	};
}

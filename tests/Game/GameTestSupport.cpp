/*
 * Gives the game tests a temporary directory with a running log, and builds input buffer files in
 * memory. SetUp makes the directory before it starts the log, and TearDown drops it again.
 * TakeLogLines closes the log, reads and removes its file and starts a new one, so successive
 * calls return separate stretches. MakeTableBytes works out the name offsets and hands over to
 * MakeFileBytes, which checks nothing and so can build broken files too.
 */
#include "tests/Game/GameTestSupport.h"

#include "Engine/Foundation/Log.h"

#include <cstring>

namespace quellon::GameTests
{
	void cInTemporaryDirectory::SetUp()
	{
		m_directory.emplace(Tests::cTestDirectory::eLog::OpenedNow);
		directory = m_directory->GetFolder();
		ASSERT_TRUE(Log::Initialize().IsSuccess());
	}

	void cInTemporaryDirectory::TearDown()
	{
		m_directory.reset();
	}

	std::vector<std::string> cInTemporaryDirectory::TakeLogLines()
	{
		static_cast<void>(Log::CleanUp());
		std::vector<std::string> lines = Tests::ReadLogLines();
		std::filesystem::remove(directory / "quellon.log");
		if (!lines.empty() && (lines.front().starts_with("Opened log file") || lines.front().starts_with("Re-opened log file")))
		{
			lines.erase(lines.begin());
		}
		if (!lines.empty() && lines.back() == "Closing log file")
		{
			lines.pop_back();
		}
		// The next look starts with a fresh file
		static_cast<void>(Log::Initialize());
		return lines;
	}

	namespace
	{
		void AppendUint16(std::vector<std::uint8_t>& io_bytes, const std::uint16_t i_value)
		{
			// Low byte first, whatever the host's own order: 0x0102 becomes 02 01.
			io_bytes.push_back(static_cast<std::uint8_t>(i_value & 0xFF));
			io_bytes.push_back(static_cast<std::uint8_t>(i_value >> 8));
		}
	}

	std::vector<std::uint8_t> MakeFileBytes(const std::uint8_t i_capacity, const std::uint8_t i_duplicates, const std::uint8_t i_inputCount,
		const std::vector<sRecordBytes>& i_records, const std::string& i_nameArea)
	{
		std::vector<std::uint8_t> bytes{ 0xDE, 0xAD, 0xBE, 0xEF, i_capacity, i_duplicates, i_inputCount, 0x77 };
		for (const auto& record : i_records)
		{
			std::uint32_t windowBits = 0;
			// Copies the float's bits unchanged; a cast would convert the value, turning 1.5 into
			// 1.
			std::memcpy(&windowBits, &record.bufferWindow, sizeof(windowBits));
			AppendUint16(bytes, static_cast<std::uint16_t>(windowBits & 0xFFFF));
			AppendUint16(bytes, static_cast<std::uint16_t>(windowBits >> 16));
			AppendUint16(bytes, static_cast<std::uint16_t>(record.priority));
			AppendUint16(bytes, record.nameOffset);
		}
		bytes.insert(bytes.end(), i_nameArea.begin(), i_nameArea.end());
		return bytes;
	}

	std::vector<std::uint8_t> MakeTableBytes(const std::uint8_t i_capacity, const bool i_areDuplicatesAllowed, const std::vector<sInputSpec>& i_inputs)
	{
		std::vector<sRecordBytes> records;
		std::string names;
		for (const auto& input : i_inputs)
		{
			// The size before the name is added is its offset: "A" and "Bee" start at 0 and 2.
			records.push_back({ input.bufferWindow, input.priority, static_cast<std::uint16_t>(names.size()) });
			names += input.name;
			names += '\0';
		}
		return MakeFileBytes(i_capacity, i_areDuplicatesAllowed ? 1 : 0, static_cast<std::uint8_t>(i_inputs.size()), records, names);
	}
}

#pragma once

// What the game's tests share: a fresh working directory with its own quellon.log, the lines
// logged since the last look, and input buffer files built byte by byte.

#include "tests/Foundation/TestDirectory.h"
#include "tests/Support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quellon::GameTests
{
	// Each test runs in its own temporary directory, where the log writes quellon.log
	class cInTemporaryDirectory : public testing::Test
	{
	protected:
		void SetUp() override;
		void TearDown() override;

		// The lines logged since the previous call (the log's own open and close lines left out)
		std::vector<std::string> TakeLogLines();

		std::filesystem::path directory;

	private:
		std::optional<Tests::cTestDirectory> m_directory;
	};

	// One record as the file stores it
	struct sRecordBytes
	{
		float bufferWindow = 1.0f;
		std::int16_t priority = 0;
		std::uint16_t nameOffset = 0;
	};

	// A file with the given header fields, records and name area, little-endian
	std::vector<std::uint8_t> MakeFileBytes(std::uint8_t i_capacity, std::uint8_t i_duplicates, std::uint8_t i_inputCount,
		const std::vector<sRecordBytes>& i_records, const std::string& i_nameArea);

	// A well-formed file: names packed in order, each ended by a 0 byte
	struct sInputSpec
	{
		std::string name;
		float bufferWindow = 1.0f;
		std::int16_t priority = 0;
	};
	std::vector<std::uint8_t> MakeTableBytes(std::uint8_t i_capacity, bool i_areDuplicatesAllowed, const std::vector<sInputSpec>& i_inputs);

	using TestSupport::ReadFileBytes;
	using TestSupport::ReadWholeText;
	using TestSupport::SplitLines;
	using TestSupport::WriteFileBytes;
	using TestSupport::WriteTextFile;
}

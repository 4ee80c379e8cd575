// The tests' own temporary directories and whole-file helpers, on both platforms: a fault here would
// let files of one test leak into another's, or hide what a test wrote
#include "Engine/Foundation/Log.h"

#include "PlatformTexts.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
	using namespace quellon;
	using Tests::cTestDirectory;

	TEST(TestFiles, WholeFilesComeBackByteForByteInAFreshDirectoryThatGoesWithThem)
	{
		std::filesystem::path kept;
		{
			const TestSupport::cTemporaryDirectory directory, other;
			kept = directory.GetFolder();
			ASSERT_FALSE(directory.GetPath().empty());
			EXPECT_EQ(std::filesystem::path(directory.GetPath()), kept);
			EXPECT_NE(kept, other.GetFolder());
			ASSERT_TRUE(std::filesystem::is_directory(kept));
			EXPECT_TRUE(std::filesystem::is_empty(kept));
			// Line ends and a zero byte stay as written (no text mode on Windows)
			const std::string text("one\r\ntwo\n\0three", 15);
			const auto textFile = directory.GetFolder() / "text.txt";
			ASSERT_TRUE(TestSupport::WriteTextFile(textFile, text));
			EXPECT_EQ(TestSupport::ReadWholeText(textFile), text);
			EXPECT_EQ(TestSupport::ReadTextLines(textFile), (std::vector<std::string>{ "one", "two", std::string("\0three", 6) }));

			const std::vector<std::uint8_t> bytes = { 0x00, 0x0D, 0x0A, 0x1A, 0xFF };
			// Missing parent folders are made
			const auto bytesFile = directory.GetFolder() / "a" / "b" / "bytes.bin";
			ASSERT_TRUE(TestSupport::WriteFileBytes(bytesFile, bytes));
			EXPECT_EQ(TestSupport::ReadFileBytes(bytesFile), bytes);
			// A shorter file replaces a longer one
			ASSERT_TRUE(TestSupport::WriteFileBytes(bytesFile, { 0x01 }));
			EXPECT_EQ(TestSupport::ReadFileBytes(bytesFile), std::vector<std::uint8_t>{ 0x01 });

			const auto missing = directory.GetFolder() / "missing.txt";
			EXPECT_EQ(TestSupport::ReadWholeText(missing), "");
			EXPECT_TRUE(TestSupport::ReadFileBytes(missing).empty());
			EXPECT_EQ(TestSupport::ReadTextLines(missing), std::nullopt);
			// A folder where the file should go
			EXPECT_FALSE(TestSupport::WriteTextFile(directory.GetFolder() / "a", "x"));
			EXPECT_FALSE(TestSupport::WriteFileBytes(directory.GetFolder() / "a" / "b", bytes));
		}
		EXPECT_FALSE(std::filesystem::exists(kept));
	}

	// The log is closed on the way in and out, so no test writes into another's directory; it opens
	// there at once, or with the next line (then always as re-opened, first test of its process or not)
	TEST(TestFiles, ATestDirectoryIsTheCurrentDirectoryWithTheLogOpenedInIt)
	{
		const auto before = std::filesystem::current_path();
		for (const auto log : { cTestDirectory::eLog::OpenedNow, cTestDirectory::eLog::OpenedByTheNextLine })
		{
			std::filesystem::path folder;
			{
				const cTestDirectory directory(log);
				folder = directory.GetFolder();
				EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
				EXPECT_EQ(std::filesystem::exists("quellon.log"), log == cTestDirectory::eLog::OpenedNow);
				Log::Message("in the directory");
				static_cast<void>(Log::CleanUp());
				const auto lines = Tests::ReadLogLines();
				ASSERT_EQ(lines.size(), 3u);
				EXPECT_EQ(lines[1], "in the directory");
				EXPECT_EQ(lines[2], "Closing log file");
				if (log == cTestDirectory::eLog::OpenedByTheNextLine)
				{
					EXPECT_EQ(Tests::ReadLog(), Tests::WithLogLineEnds("Re-opened log file\nin the directory\nClosing log file\n"));
				}
				Log::Message("left open");
			}
			EXPECT_EQ(std::filesystem::current_path(), before);
			EXPECT_FALSE(std::filesystem::exists(folder)) << "the log was still open in it";
		}
	}
}

/*
 * Checks that a file is loaded byte for byte into a buffer that the caller frees, and that a
 * failure gives the right result code, an exact message and no data. A path that leads to nothing
 * counts as a missing file, while one that exists but can't be opened or read, or is too large, is
 * a plain failure.
 */
#include "Engine/Foundation/Files.h"

#include "Engine/Platform/PlatformName.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
	using namespace quellon;
	using Tests::cTestDirectory;

	TEST(LoadWholeFile, ReadsTheWholeFile)
	{
		const cTestDirectory directory;
		std::string contents;
		for (int i = 0; i < 100000; ++i)
		{
			// Steps of 7 pass through all 256 byte values, as 7 and 256 share no factor: 0, 7, 14
			// and so on to 252, then 3. Zero bytes and line ends are among them, so stopping at
			// one or translating the other would show.
			contents.push_back(static_cast<char>(i * 7));
		}
		TestSupport::WriteTextFile("data.bin", contents);
		sDataBuffer buffer;
		std::string errorMessage = "untouched";
		ASSERT_EQ(Files::LoadWholeFile("data.bin", buffer, &errorMessage), ResultCodes::Success);
		// These two end the test on failure, since the comparison below reads that many bytes from
		// the pointer.
		ASSERT_NE(buffer.data, nullptr);
		ASSERT_EQ(buffer.size, contents.size());
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.size), contents);
		EXPECT_EQ(errorMessage, "untouched");
		buffer.Free();
		EXPECT_EQ(buffer.data, nullptr);
		EXPECT_EQ(buffer.size, 0u);
		// Freeing a buffer that is already empty must change nothing.
		buffer.Free();
		EXPECT_EQ(buffer.size, 0u);
	}

	TEST(LoadWholeFile, AnEmptyFileLoadsWithSizeZero)
	{
		const cTestDirectory directory;
		TestSupport::WriteTextFile("empty.txt", "");
		// A local variable, so a load that freed the buffer's previous pointer would free memory
		// that was never allocated.
		std::uint8_t notOwned = 0;
		sDataBuffer buffer{ &notOwned, 99 };    // previous contents are overwritten, not freed
		EXPECT_EQ(Files::LoadWholeFile("empty.txt", buffer), ResultCodes::Success);
		// Only the size is checked before the buffer is freed; whether an empty file gives a null
		// pointer is left open.
		EXPECT_EQ(buffer.size, 0u);
		buffer.Free();
		EXPECT_EQ(buffer.data, nullptr);
	}

#ifndef _WIN32
	// Linux's own failures (symbolic links, a directory read as a file, sparse files); the Win32
	// backend's suite checks Windows' failures
	TEST(LoadWholeFile, FailuresNameTheFileAndTheReason)
	{
		const cTestDirectory directory;
		TestSupport::WriteTextFile("plain.txt", "text");
		std::filesystem::create_directory("folder");
		// The target comes first: "loop-a" points to "loop-b", which doesn't exist until the next
		// line closes the circle.
		std::filesystem::create_symlink("loop-b", "loop-a");
		std::filesystem::create_symlink("loop-a", "loop-b");
		// Sparse, so it takes no room on the disk
		TestSupport::WriteTextFile("huge.bin", "");
		// 4294967296 bytes, one more than the largest 32-bit number and the smallest size that
		// counts as 4 GiB or more.
		std::filesystem::resize_file("huge.bin", 0x100000000ull);

		struct sCase
		{
			const char* path;
			cResultCode result;
			std::string message;
		};
		const sCase cases[] = {
			{ "missing.txt", ResultCodes::FileMissing, QUELLON_PLATFORM_NAME " failed to open the file \"missing.txt\" for reading: No such file or directory" },
			{ "no-folder/missing.txt", ResultCodes::FileMissing,
				QUELLON_PLATFORM_NAME " failed to open the file \"no-folder/missing.txt\" for reading: No such file or directory" },
			{ "plain.txt/missing.txt", ResultCodes::FileMissing, QUELLON_PLATFORM_NAME " failed to open the file \"plain.txt/missing.txt\" for reading: Not a directory" },
			{ "loop-a", ResultCodes::Failure, QUELLON_PLATFORM_NAME " failed to open the file \"loop-a\" for reading: Too many levels of symbolic links" },
			{ "folder", ResultCodes::Failure, QUELLON_PLATFORM_NAME " failed to read the contents of the file \"folder\": Is a directory" },
			{ "huge.bin", ResultCodes::Failure, "The file \"huge.bin\" can't be loaded because its size of 4294967296 bytes is 4 GiB or more" },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.path);
			sDataBuffer buffer;
			// The whole text is compared below, so a message appended to this one instead of
			// replacing it would fail.
			std::string errorMessage = "previous";
			EXPECT_EQ(Files::LoadWholeFile(c.path, buffer, &errorMessage), c.result);
			EXPECT_EQ(errorMessage, c.message);
			// A failure leaves nothing to free, so the same buffer can go straight into the second
			// call.
			EXPECT_EQ(buffer.data, nullptr);
			// Without a message string the result is the same
			EXPECT_EQ(Files::LoadWholeFile(c.path, buffer), c.result);
			EXPECT_EQ(buffer.data, nullptr);
		}
	}
#endif
}

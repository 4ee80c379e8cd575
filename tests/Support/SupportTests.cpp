// The end-to-end support library's own parts that need no program: child processes, PNG files, text files and waits
#include "tests/Support/EndToEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(QUELLON_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace quellon::SupportTests
{
	using namespace TestSupport;

	// The shell's three commands each feed one result field: pwd goes to standard output, echo to
	// standard error, and exit 3 sets the exit code. A terminating signal of 0 then means that the
	// child ended by itself.
	TEST(ChildProcessTests, CollectsExitCodeOutputAndWorkingDirectory)
	{
		cTemporaryDirectory directory;
		ASSERT_FALSE(directory.GetPath().empty());
		const sProgramResult result = RunProgram("/bin/sh", directory.GetPath(), 10000, { "-c", "pwd; echo oops >&2; exit 3" });
		ASSERT_TRUE(result.isStarted) << result.startError;
		EXPECT_FALSE(result.isTimedOut);
		EXPECT_EQ(result.exitCode, 3);
		EXPECT_EQ(result.terminatingSignal, 0);
		// canonical() resolves links in the temporary path, because the shell reports its working
		// directory with links resolved; comparing with GetPath() directly could fail where the
		// temporary folder is a link.
		EXPECT_EQ(result.standardOutput, std::filesystem::canonical(directory.GetPath()).string() + "\n");
		EXPECT_EQ(result.standardError, "oops\n");
	}

	TEST(ChildProcessTests, LargeOutputDoesNotBlockTheChild)
	{
		// More than a pipe holds, written before the child ends
		const sProgramResult result = RunProgram("/bin/sh", "/", 10000, { "-c", "head -c 300000 /dev/zero | tr '\\0' e >&2" });
		// A Linux pipe holds 65536 bytes by default, so 300000 bytes fill it more than four times.
		// If the output were read only after the child's exit, tr would block in its write and the
		// run would end in the time-out.
		ASSERT_TRUE(result.isStarted) << result.startError;
		EXPECT_FALSE(result.isTimedOut);
		EXPECT_EQ(result.exitCode, 0);
		EXPECT_EQ(result.standardError, std::string(300000, 'e'));
	}

	TEST(ChildProcessTests, AHangingChildIsKilledAfterTheTimeOut)
	{
		const sProgramResult result = RunProgram("/bin/sh", "/", 200, { "-c", "sleep 30" });
		ASSERT_TRUE(result.isStarted) << result.startError;
		EXPECT_TRUE(result.isTimedOut);
		// SIGKILL can't be caught or ignored, so the shell can't turn it into an exit of its own.
		// With no exit status to report, the exit code stays at -1.
		EXPECT_EQ(result.terminatingSignal, SIGKILL);
		EXPECT_EQ(result.exitCode, -1);
	}

	TEST(ChildProcessTests, StartFailuresAreReported)
	{
		cTemporaryDirectory directory;
		struct sCase
		{
			const char* what;
			std::string path, workingDirectory;
		};
		// Both cases end in ENOENT, but at different steps: the first has a valid directory and no
		// program, the second a valid program and no directory. The temporary directory is fresh,
		// so neither name can exist in it.
		const sCase cases[] = {
			{ "missing program", directory.GetPath() + "/no-such-program", directory.GetPath() },
			{ "missing working directory", "/bin/sh", directory.GetPath() + "/no-such-directory" },
		};
		for (const sCase& testCase : cases)
		{
			cChildProcess child;
			EXPECT_FALSE(child.Start(testCase.path, testCase.workingDirectory)) << testCase.what;
			EXPECT_NE(child.GetStartError().find(std::strerror(ENOENT)), std::string::npos) << testCase.what << ": " << child.GetStartError();
			EXPECT_FALSE(child.IsRunning()) << testCase.what;
		}
	}

	TEST(ChildProcessTests, WaitsCanBeRepeatedUntilTheChildEnds)
	{
		cChildProcess child;
		ASSERT_TRUE(child.Start("/bin/sh", "/", { "-c", "sleep 0.3; exit 4" }));
		// The 10 ms wait runs out while the child still sleeps its 300 ms. A wait that times out
		// must leave the child running and its exit code collectable, which the second wait
		// checks.
		EXPECT_FALSE(child.WaitForExit(10));
		EXPECT_TRUE(child.IsRunning());
		EXPECT_TRUE(child.WaitForExit(10000));
		EXPECT_FALSE(child.IsRunning());
		EXPECT_EQ(child.GetExitCode(), 4);
		EXPECT_FALSE(child.Start("/bin/sh", "/")) << "one child per object";
	}

	TEST(TextFileTests, LinesComeWithoutTheirLineEnds)
	{
		cTemporaryDirectory directory;
		const std::string path = directory.GetPath() + "/quellon.log";
		struct sCase
		{
			const char* contents;
			std::vector<std::string> lines;
		};
		// A final line end closes its line and adds no empty one, while leading line ends each
		// give an empty line. An empty file gives an empty list, unlike the missing file below,
		// which gives nullopt.
		const sCase cases[] = {
			{ "Initialized time\nClosing log file\n", { "Initialized time", "Closing log file" } },
			{ "windows\r\nline ends\r\n", { "windows", "line ends" } },
			{ "no final line end", { "no final line end" } },
			{ "\n\nempty lines\n", { "", "", "empty lines" } },
			{ "", {} },
		};
		for (const sCase& testCase : cases)
		{
			// Each case overwrites the same file, so the shorter contents also depend on the
			// writer truncating what the previous case left.
			ASSERT_TRUE(WriteTextFile(path, testCase.contents));
			EXPECT_EQ(ReadTextLines(path), testCase.lines) << testCase.contents;
		}
		EXPECT_EQ(ReadTextLines(directory.GetPath() + "/missing.log"), std::nullopt);
	}

	TEST(TemporaryDirectoryTests, IsFreshAndGoesWithEverythingInIt)
	{
		std::string path;
		{
			// Both directories exist at once, so their names must differ. The inner scope runs the
			// destructors before the check that the path is gone.
			cTemporaryDirectory first, second;
			path = first.GetPath();
			ASSERT_FALSE(path.empty());
			EXPECT_NE(path, second.GetPath());
			EXPECT_TRUE(std::filesystem::is_empty(path));
			std::filesystem::create_directory(path + "/inner");
			ASSERT_TRUE(WriteTextFile(path + "/inner/file.txt", "x"));
			ASSERT_TRUE(LinkDataDirectory(path));
			EXPECT_TRUE(std::filesystem::exists(path + "/data/Shaders"));
		}
		EXPECT_FALSE(std::filesystem::exists(path));
		// The link went, not what it pointed at
		EXPECT_TRUE(std::filesystem::exists(GetSourceDirectory() + "/data/Shaders"));
	}

	TEST(WaitTests, WaitsUntilTheConditionHoldsOrTheTimeOutPassed)
	{
		int calls = 0;
		EXPECT_TRUE(WaitUntil([&] { return ++calls == 5; }, 5000, 1));
		EXPECT_EQ(calls, 5);
		calls = 0;
		EXPECT_FALSE(WaitUntil([&] { ++calls; return false; }, 30, 5));
		// Only a lower bound is checked, since sleeps may overrun on a busy machine and the number
		// of calls in 30 ms isn't fixed.
		EXPECT_GE(calls, 2);
	}

#if defined(QUELLON_HAVE_ZLIB)
	namespace
	{
		// PNG stores its numbers with the highest byte first: 00 00 01 2D is 256 + 45 = 301. The
		// caller makes sure that four bytes are there; the bytes are widened before the shift, so
		// a high first byte can't reach a sign bit.
		std::uint32_t ReadBigEndian(const std::vector<unsigned char>& i_bytes, const std::size_t i_offset)
		{
			return (std::uint32_t{ i_bytes[i_offset] } << 24) | (std::uint32_t{ i_bytes[i_offset + 1] } << 16)
				| (std::uint32_t{ i_bytes[i_offset + 2] } << 8) | i_bytes[i_offset + 3];
		}
	}

	TEST(PngTests, FilesDecodeToTheSamePixels)
	{
		// Large enough for several stored deflate blocks
		sImage image;
		// Each row takes 301 * 3 + 1 = 904 bytes with its filter byte, so the image has 904 * 227
		// = 205208 bytes. A stored block holds at most 65535, which makes at least four blocks.
		image.width = 301;
		image.height = 227;
		for (std::uint32_t y = 0; y < image.height; ++y)
		{
			for (std::uint32_t x = 0; x < image.width; ++x)
			{
				image.rgb.push_back(static_cast<std::uint8_t>(x));
				image.rgb.push_back(static_cast<std::uint8_t>(y));
				// The casts keep the low byte, so x = 300 gives 44. The three channels follow
				// different formulas, so swapped channels, rows or columns show up in the
				// comparison.
				image.rgb.push_back(static_cast<std::uint8_t>(x * 7 + y * 13));
			}
		}
		cTemporaryDirectory directory;
		const std::string path = directory.GetPath() + "/frame.png";
		ASSERT_TRUE(SavePng(image, path));

		std::ifstream stream(path, std::ios::binary);
		const std::vector<unsigned char> file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
		ASSERT_GT(file.size(), 8u);
		EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1A\n", 8), 0);

		std::vector<unsigned char> compressed;
		std::vector<std::string> chunkTypes;
		// A chunk is length, type, data and CRC, which makes 12 bytes besides the data. The 13
		// data bytes of IHDR thus take the offset from 8 to 33.
		for (std::size_t offset = 8; offset + 12 <= file.size();)
		{
			const std::uint32_t length = ReadBigEndian(file, offset);
			// This must come before the CRC and data are read, since a wrong length would lead
			// past the end of the file.
			ASSERT_LE(offset + 12 + length, file.size());
			const std::string type(reinterpret_cast<const char*>(&file[offset + 4]), 4);
			chunkTypes.push_back(type);
			// zlib's own CRC over type and data
			const uLong crc = crc32(0, &file[offset + 4], static_cast<uInt>(length + 4));
			EXPECT_EQ(ReadBigEndian(file, offset + 8 + length), crc) << type;
			if (type == "IHDR")
			{
				EXPECT_EQ(ReadBigEndian(file, offset + 8), image.width);
				EXPECT_EQ(ReadBigEndian(file, offset + 12), image.height);
				EXPECT_EQ(file[offset + 16], 8);    // bit depth
				EXPECT_EQ(file[offset + 17], 2);    // RGB
			}
			if (type == "IDAT")
			{
				compressed.insert(compressed.end(), file.begin() + static_cast<std::ptrdiff_t>(offset + 8),
					file.begin() + static_cast<std::ptrdiff_t>(offset + 8 + length));
			}
			offset += 12 + length;
		}
		EXPECT_EQ(chunkTypes, (std::vector<std::string>{ "IHDR", "IDAT", "IEND" }));

		const std::size_t rowSize = std::size_t{ image.width } * 3 + 1;
		// The spare byte lets a stream that is one byte too long still decode, so that the size
		// check reports it.
		std::vector<unsigned char> rows(rowSize * image.height + 1);
		uLongf rowsSize = static_cast<uLongf>(rows.size());
		ASSERT_EQ(uncompress(rows.data(), &rowsSize, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
		ASSERT_EQ(rowsSize, rowSize * image.height);
		for (std::uint32_t y = 0; y < image.height; ++y)
		{
			ASSERT_EQ(rows[y * rowSize], 0) << "filter of row " << y;
			// The file's rows have a filter byte and the image's rows don't, so the two strides
			// differ by one: the pixels of row 2 start at 1809 in rows and at 1806 in rgb.
			ASSERT_EQ(std::memcmp(&rows[y * rowSize + 1], &image.rgb[y * (rowSize - 1)], rowSize - 1), 0) << "row " << y;
		}
	}
#endif

	TEST(PngTests, EmptyOrInconsistentImagesAreRefused)
	{
		cTemporaryDirectory directory;
		sImage empty;
		EXPECT_FALSE(SavePng(empty, directory.GetPath() + "/empty.png"));
		sImage tooShort;
		tooShort.width = tooShort.height = 2;
		// A 2 x 2 image needs 12 bytes, so 11 is one short of what its size promises.
		tooShort.rgb.assign(11, 0);
		EXPECT_FALSE(SavePng(tooShort, directory.GetPath() + "/short.png"));
		sImage fine;
		fine.width = fine.height = 1;
		fine.rgb = { 1, 2, 3 };
		// The image itself is valid here; the refusal must come from the missing folder, which
		// SavePng isn't expected to make.
		EXPECT_FALSE(SavePng(fine, directory.GetPath() + "/missing/fine.png"));
	}
}

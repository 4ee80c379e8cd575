// The counter, files and the icon resource table, as the engine relies on them from every backend
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Foundation/Files.h"
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/Time.h"

namespace quellon::PlatformTests
{
	using namespace Platform;

	class SystemContract : public cBackendTest {};

	TEST_F(SystemContract, TheCounterHasAFrequencyAndNeverGoesBack)
	{
		std::uint64_t frequency = 0, first = 0, second = 0;
		ASSERT_TRUE(QueryPerformanceFrequency(frequency));
		EXPECT_GT(frequency, 0u);
		ASSERT_TRUE(QueryPerformanceCounter(first));
		// Sleeps on a real system and moves the counter by hand in the test backend, so the same
		// check serves both.
		Backend::LetTimePass(20);
		ASSERT_TRUE(QueryPerformanceCounter(second));
		// At least 15 ms passed, at the counter's own frequency
		EXPECT_GE(second, first);
		// With a frequency of 10,000,000, for example, 15 ms are 150,000 ticks, while the 20 ms
		// let pass are 200,000. Multiplying first keeps the integer division from losing ticks.
		EXPECT_GE(second - first, frequency * 15 / 1000);
	}

	TEST_F(SystemContract, MissingFilesAndFoldersAreMissingAndPathsAreUtf8)
	{
		// A missing file and a missing folder can be different errors to the system (Windows has a
		// code for each), and both have to count as missing.
		for (const char* const path : { "missing.mesh", "missing-folder/missing.mesh" })
		{
			SCOPED_TRACE(path);
			EXPECT_EQ(OpenFileForReading(path), InvalidFile);
			EXPECT_TRUE(IsFileMissingError(GetLastError()));
			EXPECT_FALSE(PathExists(path));
			Files::sDataBuffer buffer;
			std::string message;
			EXPECT_EQ(Files::LoadWholeFile(path, buffer, &message), ResultCodes::FileMissing);
			const std::string start = std::string(QUELLON_PLATFORM_NAME " failed to open the file \"") + path + "\" for reading: ";
			// rfind from position 0 can match only at the start, so this tests for a prefix.
			EXPECT_EQ(message.rfind(start, 0), 0u) << message;
			EXPECT_GT(message.size(), start.size()) << "the system's text follows";
			// System texts can end in a line break, as those of Windows do, and it must not reach
			// the message.
			EXPECT_NE(message.back(), '\n');
			EXPECT_NE(message.back(), '\r');
		}

		// The literal is split because a hex escape takes in every hex digit that follows, and the
		// e would become part of \x9F.
		const char* const name = "gr\xC3\xBC\xC3\x9F" "e.txt";
		TestSupport::WriteTextFile(std::filesystem::u8path(name), "hello");
		EXPECT_TRUE(PathExists(name));
		Files::sDataBuffer buffer;
		ASSERT_EQ(Files::LoadWholeFile(name, buffer), ResultCodes::Success);
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.size), "hello");
		buffer.Free();
	}

	TEST_F(SystemContract, IconGroupsAreFoundByIdentifier)
	{
		// Static because the table is kept by address: the search returns pointers into this very
		// array.
		static const std::uint32_t pixels[] = { 0xFF000000 };
		static const sIconImage images[] = { { 1, 1, pixels } };
		static const sIconGroup groups[] = { { 101, images, 1 }, { 104, images, 1 } };
		EXPECT_EQ(FindIconResource(101), nullptr);
		SetIconResources(groups, 2);
		EXPECT_EQ(FindIconResource(101), &groups[0]);
		EXPECT_EQ(FindIconResource(104), &groups[1]);
		// 102 lies between the two identifiers, so only an exact match may count.
		EXPECT_EQ(FindIconResource(102), nullptr);
		// With no table the count must be ignored. This also leaves no icons behind for later
		// tests.
		SetIconResources(nullptr, 5);
		EXPECT_EQ(FindIconResource(101), nullptr);
	}
}

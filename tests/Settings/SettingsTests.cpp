#include "Engine/Application/Settings.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Platform/EndRequests.h"
#include "tests/Support/TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace quellon;

// Settings are processed once per process, so every case runs in a child process of its own, in a
// fresh directory holding that case's settings.ini. The parent never touches the settings or the log.
namespace
{
	constexpr std::uint16_t defaultWidth = 1280;
	constexpr std::uint16_t defaultHeight = 960;

	struct sLine
	{
		std::string text;
		// Lua's own part of a message is matched by its beginning only
		bool isPrefix = false;
	};

	struct sCase
	{
		const char* name;
		// nullptr: no settings.ini at all
		const char* script;
		bool isDirectory;
		cResultCode widthResult;
		std::uint16_t width;
		cResultCode heightResult;
		std::uint16_t height;
		// The lines between the log's opening and closing lines
		std::vector<sLine> lines;
		// Runs with the heap limited to 64 MiB, so that a script that the settings failed to stop
		// can't take the machine's memory
		bool limitsMemory = false;
		// A SIGTERM has asked the program to end before the script runs, as one that comes during
		// the start would
		bool isEndRequested = false;
		// Frees megabytes a second: a sanitizer's allocator holds freed blocks back for a while, so
		// the peak there says nothing about the script's own limit
		bool churnsMemory = false;
	};

	sLine Exact(std::string i_text) { return sLine{ std::move(i_text), false }; }
	sLine Prefix(std::string i_text) { return sLine{ std::move(i_text), true }; }

	const std::string badValue = "The user settings file settings.ini specifies a ";
	const std::string memoryLimit = "Error processing the user settings file \"settings.ini\": the script was stopped when it needed more than 4 MiB of memory";
	// What reading the settings may add to the child's peak resident memory: the script's limit,
	// Lua's own state and the log, with room to spare
	constexpr long maximumPeakGrowthKiB = 16 * 1024;

	const sCase cases[] =
	{
		{ "NoFile", nullptr, false,
			ResultCodes::FileMissing, defaultWidth, ResultCodes::FileMissing, defaultHeight,
			{ Exact("The user settings file \"settings.ini\" doesn't exist. Using default settings instead.") } },
		{ "BothValues", "resolutionWidth = 800\nresolutionHeight = 600\n", false,
			ResultCodes::Success, 800, ResultCodes::Success, 600,
			{ Exact("User settings defined resolution width of 800"), Exact("User settings defined resolution height of 600") } },
		{ "WidthOnly", "resolutionWidth = 1024\n", false,
			ResultCodes::Success, 1024, ResultCodes::InvalidFile, defaultHeight,
			{ Exact("User settings defined resolution width of 1024"),
				Exact(badValue + "nil for resolutionHeight instead of an integer") } },
		{ "FloatLiteralAndNumericString", "resolutionWidth = 800.0\nresolutionHeight = \"600\"\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "number for resolutionWidth instead of an integer"),
				Exact(badValue + "string for resolutionHeight instead of an integer") } },
		{ "PowerIsAFloatShiftIsAnInteger", "resolutionWidth = 2 ^ 10\nresolutionHeight = 1 << 10\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::Success, 1024,
			{ Exact(badValue + "number for resolutionWidth instead of an integer"),
				Exact("User settings defined resolution height of 1024") } },
		{ "LocalsAndArithmetic", "local base = 320\nresolutionWidth = base * 4\nresolutionHeight = { 480 }\n", false,
			ResultCodes::Success, 1280, ResultCodes::InvalidFile, defaultHeight,
			{ Exact("User settings defined resolution width of 1280"),
				Exact(badValue + "table for resolutionHeight instead of an integer") } },
		{ "LargestAccepted", "resolutionWidth = 65535\nresolutionHeight = 65536\n", false,
			ResultCodes::Success, 65535, ResultCodes::InvalidFile, defaultHeight,
			{ Exact("User settings defined resolution width of 65535"),
				Exact(badValue + "resolution height (65536) that is bigger than the maximum (65535)") } },
		{ "TooBigWidthSmallestHeight", "resolutionWidth = 65536\nresolutionHeight = 1\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::Success, 1,
			{ Exact(badValue + "resolution width (65536) that is bigger than the maximum (65535)"),
				Exact("User settings defined resolution height of 1") } },
		{ "NonPositive", "resolutionWidth = -5\nresolutionHeight = 0\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "non-positive resolution width (-5)"),
				Exact(badValue + "non-positive resolution height (0)") } },
		// 64-bit values reach the log whole
		{ "SixtyFourBitValues", "resolutionWidth = 1 << 40\nresolutionHeight = 1 << 63\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "resolution width (1099511627776) that is bigger than the maximum (65535)"),
				Exact(badValue + "non-positive resolution height (-9223372036854775808)") } },
		{ "SyntaxError", "resolutionWidth = 800\nresolutionHeight = = 600\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Syntax error in the user settings file \"settings.ini\": settings.ini:2:") } },
		// No standard library: print is nil, and the assignment before it does not count
		{ "CallToPrint", "resolutionWidth = 800\nprint(resolutionWidth)\nresolutionHeight = 600\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error in the user settings file \"settings.ini\": settings.ini:2: attempt to call a nil value") } },
		// Not even error exists, so a script cannot raise a value without text
		{ "RaiseATable", "resolutionWidth = 800\nerror({})\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error in the user settings file \"settings.ini\": settings.ini:2: attempt to call a nil value") } },
		{ "RunTimeErrorOfTheCoreLanguage", "resolutionWidth = {} + 1\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error in the user settings file \"settings.ini\": settings.ini:1: attempt to perform arithmetic on a table value") } },
		{ "Directory", nullptr, true,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error opening or reading the user settings file \"settings.ini\" even though it exists: cannot read settings.ini") } },
		// The script is stopped at the memory limit, long before the heap runs out; what it assigned
		// before does not count
		{ "EndlessDoubling", "local s = \"x\"\nwhile true do s = s .. s end\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(memoryLimit) }, true },
		{ "ThirtyDoublings", "resolutionWidth = 800\ns = \"x\"\nfor i = 1, 30 do s = s .. s end\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(memoryLimit) }, true },
		// A script may still build a string of a quarter of a megabyte
		{ "EighteenDoublings", "s = \"x\"\nfor i = 1, 18 do s = s .. s end\nresolutionWidth = #s // 256\nresolutionHeight = 600\n", false,
			ResultCodes::Success, 1024, ResultCodes::Success, 600,
			{ Exact("User settings defined resolution width of 1024"), Exact("User settings defined resolution height of 600") } },
		// A script that never ends is stopped, and the program starts with the defaults
		{ "EndlessLoop", "resolutionWidth = 800\nwhile true do end\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error in the user settings file \"settings.ini\": settings.ini:2: the script was stopped after 50000000 Lua instructions without ending") } },
		{ "EndlessGotoLoop", "::again:: local x = 1\nresolutionHeight = x\ngoto again\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error in the user settings file \"settings.ini\": settings.ini:") } },
		// Each copy of a mebibyte string is one instruction, and the string stays under the memory
		// limit: only the time bound stops it in time
		{ "LongCopiesInALoop", "s = \"x\"\nfor i = 1, 20 do s = s .. s end\nresolutionWidth = 800\nwhile true do local t = s .. \"y\" end\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Prefix("Error in the user settings file \"settings.ini\": settings.ini:4: the script was stopped after 2 seconds without ending") },
			false, false, true },
		{ "EndRequestedDuringTheStart", "resolutionWidth = 800\nwhile true do end\n", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact("The program was asked to end by SIGTERM"),
				Prefix("Error in the user settings file \"settings.ini\": settings.ini:2: the script was stopped because the program was asked to end") },
			false, true },
		{ "EmptyFile", "", false,
			ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"),
				Exact(badValue + "nil for resolutionHeight instead of an integer") } },
	};

	// What the child saw: each read twice, in the order width, height, width, height, frame rate,
	// frame rate
	struct sReads
	{
		std::uint32_t results[6] = {};
		unsigned int values[6] = {};
	};
	constexpr std::uint16_t unreadFrameRate = 12345;

	long GetPeakResidentKiB()
	{
		rusage usage{};
		return (::getrusage(RUSAGE_SELF, &usage) == 0) ? usage.ru_maxrss : -1;
	}

	void SayWhatEndsTheRun(const char* const i_request)
	{
		Log::Message("The program was asked to end by %s", i_request);
	}

	// Runs in the child, inside the case's directory; never returns
	[[noreturn]] void ReadSettingsAndExit(const bool i_limitsMemory, const bool i_isEndRequested)
	{
		if (i_isEndRequested)
		{
			if (!Platform::WatchEndRequests(&SayWhatEndsTheRun, nullptr) || (::kill(::getpid(), SIGTERM) != 0))
			{
				std::_Exit(5);
			}
			while (Platform::GetEndRequestSignal() == 0)
			{
				::usleep(1000);
			}
		}
		if (i_limitsMemory)
		{
			constexpr rlimit limit{ 64u << 20, 64u << 20 };
			if (::setrlimit(RLIMIT_DATA, &limit) != 0)
			{
				std::_Exit(4);
			}
		}
		sReads reads;
		const long peakBefore = GetPeakResidentKiB();
		for (int round = 0; round < 2; ++round)
		{
			std::uint16_t width = defaultWidth, height = defaultHeight;
			reads.results[2 * round] = Settings::ReadResolutionWidth(width).GetValue();
			reads.values[2 * round] = width;
			reads.results[2 * round + 1] = Settings::ReadResolutionHeight(height).GetValue();
			reads.values[2 * round + 1] = height;
			std::uint16_t frameRate = unreadFrameRate;
			reads.results[4 + round] = Settings::ReadFrameRate(frameRate).GetValue();
			reads.values[4 + round] = frameRate;
		}
		const long peakAfter = GetPeakResidentKiB();
		Log::CleanUp();
		std::FILE* const file = std::fopen("reads.txt", "w");
		if (!file)
		{
			std::_Exit(2);
		}
		for (int index = 0; index < 6; ++index)
		{
			std::fprintf(file, "%u %u\n", static_cast<unsigned int>(reads.results[index]), reads.values[index]);
		}
		std::fprintf(file, "%ld\n", ((peakBefore < 0) || (peakAfter < 0)) ? -1 : (peakAfter - peakBefore));
		std::fclose(file);
		std::_Exit(0);
	}

	std::vector<std::string> ReadLines(const std::filesystem::path& i_path)
	{
		return TestSupport::ReadTextLines(i_path).value_or(std::vector<std::string>{});
	}

	class SettingsFile : public ::testing::TestWithParam<sCase>
	{
	protected:
		void SetUp() override
		{
			ASSERT_FALSE(m_directory.GetPath().empty());
		}

		// The child works in it too; only the parent removes it, since the child ends with _Exit
		TestSupport::cTemporaryDirectory m_directory;
	};
}

// Runs the case's child and checks its reads and its whole log; the frame rate's reads only where
// the case expects something of them
void CheckCase(const TestSupport::cTemporaryDirectory& i_directory, const sCase& testCase, const cResultCode* const i_frameRateResult,
	const std::uint16_t i_frameRate)
{
	const TestSupport::cTemporaryDirectory& m_directory = i_directory;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	if (testCase.limitsMemory)
	{
		GTEST_SKIP() << "the sanitizer's allocator does not run under a heap limit";
	}
#endif
	const auto settingsPath = m_directory.GetFolder() / "settings.ini";
	if (testCase.isDirectory)
	{
		ASSERT_TRUE(std::filesystem::create_directory(settingsPath));
	}
	else if (testCase.script)
	{
		ASSERT_TRUE(TestSupport::WriteTextFile(settingsPath, testCase.script));
	}

	std::fflush(nullptr);
	const pid_t child = ::fork();
	ASSERT_NE(child, -1);
	if (child == 0)
	{
		if (::chdir(m_directory.GetPath().c_str()) != 0)
		{
			std::_Exit(3);
		}
		ReadSettingsAndExit(testCase.limitsMemory, testCase.isEndRequested);
	}
	// Far beyond any bound of the settings, so a child still running then was never stopped
	constexpr auto giveUp = std::chrono::seconds(60);
	const auto start = std::chrono::steady_clock::now();
	int status = 0;
	pid_t ended = 0;
	while (((ended = ::waitpid(child, &status, WNOHANG)) == 0) && ((std::chrono::steady_clock::now() - start) < giveUp))
	{
		::usleep(10000);
	}
	if (ended == 0)
	{
		::kill(child, SIGKILL);
		::waitpid(child, &status, 0);
		FAIL() << "the settings were still being read after 60 s; the log so far: "
			   << ::testing::PrintToString(ReadLines(m_directory.GetFolder() / "quellon.log"));
	}
	ASSERT_EQ(ended, child);
	ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	ASSERT_EQ(WEXITSTATUS(status), 0);

	// Both reads of each dimension give the same answer; a failed read leaves the default in place
	const auto reads = ReadLines(m_directory.GetFolder() / "reads.txt");
	ASSERT_EQ(reads.size(), 7u);
	for (int round = 0; round < 2; ++round)
	{
		SCOPED_TRACE(round == 0 ? "first reads" : "second reads");
		std::ostringstream expectedWidth, expectedHeight;
		expectedWidth << testCase.widthResult.GetValue() << ' ' << testCase.width;
		expectedHeight << testCase.heightResult.GetValue() << ' ' << testCase.height;
		EXPECT_EQ(reads[2 * round], expectedWidth.str()) << "width (result, value)";
		EXPECT_EQ(reads[2 * round + 1], expectedHeight.str()) << "height (result, value)";
	}
	// No script makes the process grow by more than its memory limit and Lua's own needs
	const long peakGrowth = std::stol(reads[6]);
	ASSERT_GE(peakGrowth, 0) << "the peak resident memory couldn't be read";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	const bool isPeakTheScripts = !testCase.churnsMemory;
#else
	const bool isPeakTheScripts = true;
#endif
	if (isPeakTheScripts)
	{
		EXPECT_LT(peakGrowth, maximumPeakGrowthKiB) << "KiB more at the peak while the settings were read";
	}
	std::printf("peak resident memory grew by %ld KiB\n", peakGrowth);

	if (i_frameRateResult)
	{
		std::ostringstream expectedFrameRate;
		expectedFrameRate << i_frameRateResult->GetValue() << ' ' << i_frameRate;
		EXPECT_EQ(reads[4], expectedFrameRate.str()) << "frame rate (result, value), first read";
		EXPECT_EQ(reads[5], expectedFrameRate.str()) << "frame rate (result, value), second read";
	}

	// The whole log: every line once, so the script ran once for all four reads
	const auto log = ReadLines(m_directory.GetFolder() / "quellon.log");
	ASSERT_EQ(log.size(), testCase.lines.size() + 2) << ::testing::PrintToString(log);
	EXPECT_EQ(log.front(), "Opened log file \"quellon.log\"");
	for (std::size_t index = 0; index < testCase.lines.size(); ++index)
	{
		const sLine& expected = testCase.lines[index];
		const std::string& actual = log[index + 1];
		if (expected.isPrefix)
		{
			EXPECT_EQ(actual.substr(0, expected.text.size()), expected.text) << actual;
		}
		else
		{
			EXPECT_EQ(actual, expected.text);
		}
	}
	EXPECT_EQ(log.back(), "Closing log file");
}

TEST_P(SettingsFile, GivesTheResultsValuesAndLogLines)
{
	CheckCase(m_directory, GetParam(), nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, ::testing::ValuesIn(cases),
	[](const ::testing::TestParamInfo<sCase>& i_info) { return std::string(i_info.param.name); });

// frameRate: optional, so a file without it says nothing of it; 0 or 10 to 1000, and a bad value
// keeps the display's pace with the sentence that the resolution's checks use
namespace
{
	struct sFrameRateCase
	{
		sCase settings;
		cResultCode result;
		std::uint16_t value;
	};

	const std::string frameRateBadValue = badValue + "frame rate ";
	const sFrameRateCase frameRateCases[] =
	{
		{ { "Absent", "resolutionWidth = 800\nresolutionHeight = 600\n", false, ResultCodes::Success, 800, ResultCodes::Success, 600,
			{ Exact("User settings defined resolution width of 800"), Exact("User settings defined resolution height of 600") } },
			ResultCodes::Unset, unreadFrameRate },
		{ { "Sixty", "resolutionWidth = 800\nresolutionHeight = 600\nframeRate = 60\n", false, ResultCodes::Success, 800, ResultCodes::Success, 600,
			{ Exact("User settings defined resolution width of 800"), Exact("User settings defined resolution height of 600"),
				Exact("User settings defined a frame rate of 60") } },
			ResultCodes::Success, 60 },
		{ { "ZeroIsUnpaced", "frameRate = 0\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact("User settings defined a frame rate of 0: frames are drawn as fast as the machine can") } },
			ResultCodes::Success, 0 },
		{ { "Smallest", "frameRate = 10\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact("User settings defined a frame rate of 10") } },
			ResultCodes::Success, 10 },
		{ { "Largest", "frameRate = 1000\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact("User settings defined a frame rate of 1000") } },
			ResultCodes::Success, 1000 },
		{ { "BelowTheMinimum", "frameRate = 9\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(frameRateBadValue + "(9) that is smaller than the minimum (10) and isn't 0") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "AboveTheMaximum", "frameRate = 1001\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(frameRateBadValue + "(1001) that is bigger than the maximum (1000)") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "SixtyFourBits", "frameRate = 1 << 40\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(frameRateBadValue + "(1099511627776) that is bigger than the maximum (1000)") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "Negative", "frameRate = -60\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(badValue + "negative frame rate (-60)") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "Float", "frameRate = 59.94\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(badValue + "number for frameRate instead of an integer") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "String", "frameRate = \"60\"\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(badValue + "string for frameRate instead of an integer") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "Boolean", "frameRate = true\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact(badValue + "nil for resolutionWidth instead of an integer"), Exact(badValue + "nil for resolutionHeight instead of an integer"),
				Exact(badValue + "boolean for frameRate instead of an integer") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		// A file that fails as a whole says nothing of the frame rate, which keeps the display's pace
		{ { "FileWithAnError", "frameRate = 60\nerror(\"stop\")\n", false, ResultCodes::InvalidFile, defaultWidth, ResultCodes::InvalidFile, defaultHeight,
			{ Exact("Error in the user settings file \"settings.ini\": settings.ini:2: attempt to call a nil value (global 'error')") } },
			ResultCodes::InvalidFile, unreadFrameRate },
		{ { "NoFile", nullptr, false, ResultCodes::FileMissing, defaultWidth, ResultCodes::FileMissing, defaultHeight,
			{ Exact("The user settings file \"settings.ini\" doesn't exist. Using default settings instead.") } },
			ResultCodes::FileMissing, unreadFrameRate },
	};

	class FrameRateSetting : public ::testing::TestWithParam<sFrameRateCase>
	{
	protected:
		TestSupport::cTemporaryDirectory m_directory;
	};
}

TEST_P(FrameRateSetting, GivesTheResultValueAndLogLines)
{
	ASSERT_FALSE(m_directory.GetPath().empty());
	const sFrameRateCase& testCase = GetParam();
	CheckCase(m_directory, testCase.settings, &testCase.result, testCase.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameRateSetting, ::testing::ValuesIn(frameRateCases),
	[](const ::testing::TestParamInfo<sFrameRateCase>& i_info) { return std::string(i_info.param.settings.name); });

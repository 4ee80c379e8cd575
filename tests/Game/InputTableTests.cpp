// The input table: loading the file with every rejection, and the table's questions

#include "Engine/Foundation/Log.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cInputBuffer.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quellon::GameTests
{
	namespace
	{
		using testing::ElementsAre;
		using testing::IsEmpty;

		// Checks cInputBuffer, which holds a table of inputs read from a binary file and the
		// presses waiting in it, and what cRules makes of a good, an incomplete or a rejected
		// table. A test builds the file's bytes in memory, writes them into the fixture's
		// directory and loads them by relative path, so that directory has to be the working
		// directory. It then compares the table's answers and the log with what it expects.
		// TakeLogLines hands over the lines gathered so far and empties the log, so it must follow
		// any preparation whose lines don't belong to the comparison. The last test reads the
		// table in the source tree instead.
		class InputTable : public cInTemporaryDirectory
		{
		protected:
			// Loads the bytes from a file named like the game's, so messages carry a path to compare
			cResultCode LoadBytes(cInputBuffer& io_table, const std::vector<std::uint8_t>& i_bytes, const char* i_path = "table.inputbuffer")
			{
				WriteFileBytes(directory / i_path, i_bytes);
				return io_table.Load(i_path);
			}
		};

		// Serves both formats below: one without a count leaves i_count unread, which the printf
		// functions allow for surplus arguments. A text longer than 511 characters would be cut,
		// and the comparison with the log would then fail.
		std::string Message(const char* i_format, const char* i_path, unsigned i_size, unsigned i_count = 0)
		{
			char text[512];
			std::snprintf(text, sizeof(text), i_format, i_path, i_size, i_count);
			return text;
		}

		constexpr const char* TooSmall = "The input buffer file %s is only %u bytes, which is too small to be an input buffer";
		constexpr const char* Mismatch = "The input buffer file %s is %u bytes and says that it has %u inputs, which doesn't match";
	}

	TEST_F(InputTable, RejectsEveryMalformedFileWithItsMessageAndLeavesTheTableEmpty)
	{
		// A record takes 8 bytes: a 4-byte float, a signed 16-bit priority and a 16-bit offset
		// into the name area. The header takes 8 more, so a file with this record and no names is
		// 16 bytes long.
		const sRecordBytes record{ 0.5f, 1, 0 };
		struct sCase
		{
			const char* what;
			std::vector<std::uint8_t> bytes;
			std::string expectedLine;
			// A bad name offset keeps the header's capacity, so the board still shows its slots
			std::uint8_t expectedCapacity = 0;
			bool expectedDuplicates = false;
		};
		// The sizes in the messages are header + records + names, for example 8 + 8 + 5 = 21 for
		// one input named Jump with its 0 byte. 7 bytes is one short of a header. Three records
		// would end at 8 + 3 * 8 = 32, past the 18 bytes there are. In the last case the name area
		// has offsets 0 to 4, so offset 5 is the first one outside.
		const std::vector<sCase> cases{
			{ "empty file", {}, Message(TooSmall, "table.inputbuffer", 0) },
			{ "7 bytes", { 0, 0, 0, 0, 5, 0, 1 }, Message(TooSmall, "table.inputbuffer", 7) },
			{ "records but no name area", MakeFileBytes(5, 0, 1, { record }, ""), Message(Mismatch, "table.inputbuffer", 16, 1) },
			{ "records end past the file", MakeFileBytes(5, 0, 3, { record }, std::string("A\0", 2)), Message(Mismatch, "table.inputbuffer", 18, 3) },
			{ "last byte not 0", MakeFileBytes(5, 0, 1, { record }, "Jump"), Message(Mismatch, "table.inputbuffer", 20, 1) },
			{ "no inputs", MakeFileBytes(5, 0, 0, {}, std::string("\0", 1)), Message(Mismatch, "table.inputbuffer", 9, 0) },
			{ "capacity 0", MakeFileBytes(0, 0, 1, { record }, std::string("Jump\0", 5)), Message(Mismatch, "table.inputbuffer", 21, 1) },
			{ "name offset equal to the name area's size",
				MakeFileBytes(4, 1, 2, { record, { 0.5f, 2, 5 } }, std::string("Jump\0", 5)),
				"The input buffer file table.inputbuffer has an input name that is outside of the file", 4, true },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.what);
			// The good file has capacity 3 and allows duplicates, values that differ from what the
			// cases expect. Anything left over from it would therefore show: the last case must
			// report the rejected file's capacity of 4, the others 0.
			cInputBuffer table;
			// A table that held inputs before must come out empty
			ASSERT_TRUE(LoadBytes(table, MakeTableBytes(3, true, { { "Dodge" } }), "good.inputbuffer").IsSuccess());
			TakeLogLines();

			EXPECT_EQ(LoadBytes(table, testCase.bytes), ResultCodes::InvalidFile);
			EXPECT_THAT(TakeLogLines(), ElementsAre(testCase.expectedLine));
			EXPECT_EQ(table.GetInputCount(), 0u);
			EXPECT_EQ(table.GetBufferedPressCount(), 0u);
			EXPECT_EQ(table.GetBufferCapacity(), testCase.expectedCapacity);
			EXPECT_EQ(table.AreDuplicatesAllowed(), testCase.expectedDuplicates);
			// Asking an emptied table for a name has to give an empty text rather than a null
			// pointer.
			EXPECT_STREQ(table.GetInputName(0), "");
		}
	}

	TEST_F(InputTable, AMissingFileIsAnInvalidFileWithTheLoadersReason)
	{
		cInputBuffer table;
		EXPECT_EQ(table.Load("nowhere/combat.inputbuffer"), ResultCodes::InvalidFile);
		const auto lines = TakeLogLines();
		ASSERT_EQ(lines.size(), 1u);
		// What follows the colon is compared only in part, so the test doesn't depend on the
		// loader's exact wording.
		EXPECT_THAT(lines[0], testing::StartsWith("The input buffer file nowhere/combat.inputbuffer couldn't be loaded: "));
		// The loader's own sentence names the file
		EXPECT_THAT(lines[0], testing::HasSubstr("\"nowhere/combat.inputbuffer\""));
		EXPECT_EQ(table.GetInputCount(), 0u);
	}

	TEST_F(InputTable, RefusesWhatIsNoRegularFileOrIsLargerThanAnyTableBeforeReadingIt)
	{
		// The largest table that the limit must still take: 255 records, names up to the last 16-bit
		// offset, and a last name that runs on past it
		std::vector<sInputSpec> inputs(255);
		for (std::size_t i = 0; i < inputs.size(); ++i)
		{
			// The first 254 names take 256 letters and a 0 byte each, so the last one starts at
			// 254 * 257 = 65278, which still fits in 16 bits. With its 8001 bytes, the 255 records
			// and the header, the file has 75327 bytes, well below the limit of 262144.
			inputs[i].name = std::string(i + 1 < inputs.size() ? 256 : 8000, static_cast<char>('A' + i % 26));
		}
		cInputBuffer table;
		ASSERT_TRUE(LoadBytes(table, MakeTableBytes(255, true, inputs)).IsSuccess());
		EXPECT_EQ(table.GetInputCount(), 255u);
		TakeLogLines();

		// Sparse: a huge file costs the test no disk and the loader no time, as it is never read
		struct sCase
		{
			std::uintmax_t size;
			std::string expectedLine;
		};
		// One byte over the limit, and 2^31, the first size that a signed 32-bit integer can't
		// hold.
		const std::vector<sCase> cases{
			{ cInputBuffer::LargestFileSize + 1, "The input buffer file big.inputbuffer couldn't be loaded: it is 262145 bytes, more than any input buffer file "
												 "needs (at most 262144)" },
			{ 2'147'483'648u, "The input buffer file big.inputbuffer couldn't be loaded: it is 2147483648 bytes, more than any input buffer file "
							  "needs (at most 262144)" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.size);
			WriteFileBytes(directory / "big.inputbuffer", MakeTableBytes(3, true, { { "Dodge" } }));
			// Growing the file fills it with zeros. The result still starts with a valid header
			// and record and ends in a 0 byte, so its size is the one thing left to reject it for.
			std::filesystem::resize_file(directory / "big.inputbuffer", testCase.size);
			EXPECT_EQ(table.Load("big.inputbuffer"), ResultCodes::InvalidFile);
			EXPECT_THAT(TakeLogLines(), ElementsAre(testCase.expectedLine));
			// In the first round this also shows that a refusal made before reading drops the 255
			// inputs loaded earlier.
			EXPECT_EQ(table.GetInputCount(), 0u);
		}

		std::filesystem::create_directory(directory / "folder.inputbuffer");
		EXPECT_EQ(table.Load("folder.inputbuffer"), ResultCodes::InvalidFile);
		EXPECT_THAT(TakeLogLines(), ElementsAre("The input buffer file folder.inputbuffer couldn't be loaded: it is not a regular file"));
#ifndef _WIN32
		// Opening a pipe would wait for a writer that never comes
		ASSERT_EQ(std::system("mkfifo pipe.inputbuffer"), 0);
		EXPECT_EQ(table.Load("pipe.inputbuffer"), ResultCodes::InvalidFile);
		EXPECT_THAT(TakeLogLines(), ElementsAre("The input buffer file pipe.inputbuffer couldn't be loaded: it is not a regular file"));
#endif
	}

	TEST_F(InputTable, ReadsLittleEndianRecordsAndAcceptsANameAtTheFinalZeroByte)
	{
		// Second record points at the name area's final 0 byte: an input with an empty name
		const auto bytes = MakeFileBytes(7, 2, 3, { { 0.25f, -300, 0 }, { 1.5f, 32767, 6 }, { 0.0f, -32768, 5 } }, std::string("Dodge\0", 6) + '\0');
		cInputBuffer table;
		EXPECT_TRUE(LoadBytes(table, bytes).IsSuccess());
		EXPECT_THAT(TakeLogLines(), IsEmpty());

		ASSERT_EQ(table.GetInputCount(), 3u);
		EXPECT_EQ(table.GetBufferCapacity(), 7);
		// Any value other than 0 allows duplicates
		EXPECT_TRUE(table.AreDuplicatesAllowed());
		// 0.25 and 1.5 have exact binary forms, so comparing with == is sound here.
		EXPECT_EQ(table.GetInputDefinition(0).bufferWindow, 0.25f);
		// -300 is stored as the bytes D4 FE. Read in the wrong order they would give -11010, so
		// this catches a swap that a priority of 0 could not.
		EXPECT_EQ(table.GetInputDefinition(0).priority, -300);
		EXPECT_EQ(table.GetInputDefinition(1).bufferWindow, 1.5f);
		// This and the next priority are the two ends of the signed 16-bit range.
		EXPECT_EQ(table.GetInputDefinition(1).priority, 32767);
		EXPECT_EQ(table.GetInputDefinition(2).priority, -32768);
		EXPECT_STREQ(table.GetInputName(0), "Dodge");
		EXPECT_STREQ(table.GetInputName(1), "");
		// Offset 5 is the 0 byte that ends \"Dodge\", so this name is empty as well, although it
		// doesn't point at the file's last byte.
		EXPECT_STREQ(table.GetInputName(2), "");
		// Index 3 is the first one past the table. It and NoInput get an empty text, so callers
		// can print a name without checking the index.
		EXPECT_STREQ(table.GetInputName(3), "");
		EXPECT_STREQ(table.GetInputName(NoInput), "");
		// Storage for the whole buffer is there before the first press
		EXPECT_GE(table.GetReservedPressCount(), 7u);
	}

	TEST_F(InputTable, FindInputMatchesWholeNamesCaseSensitivelyAndPrefersTheLowerIndex)
	{
		cInputBuffer table;
		ASSERT_TRUE(LoadBytes(table, MakeTableBytes(4, false, { { "Dodge" }, { "DodgeRoll" }, { "Jump" }, { "Dodge" } })).IsSuccess());
		// The name is in the table twice, at 0 and 3, and the first one wins.
		EXPECT_EQ(table.FindInput("Dodge"), 0);
		EXPECT_EQ(table.FindInput("DodgeRoll"), 1);
		EXPECT_EQ(table.FindInput("Jump"), 2);
		EXPECT_THAT(TakeLogLines(), IsEmpty());

		EXPECT_EQ(table.FindInput("dodge"), NoInput);
		EXPECT_EQ(table.FindInput("Dodg"), NoInput);
		EXPECT_EQ(table.FindInput(""), NoInput);
		// A miss costs one log line, the empty name included, while the hits above logged nothing.
		EXPECT_THAT(TakeLogLines(), ElementsAre("There is no input named \"dodge\" in the input buffer",
			"There is no input named \"Dodg\" in the input buffer", "There is no input named \"\" in the input buffer"));

		cInputBuffer empty;
		EXPECT_EQ(empty.FindInput("Dodge"), NoInput);
		EXPECT_THAT(TakeLogLines(), ElementsAre("There is no input named \"Dodge\" in the input buffer"));
	}

	TEST_F(InputTable, HighestPriorityIsSignedPrefersTheOlderOfEqualsAndHonoursTheFilter)
	{
		cInputBuffer table;
		ASSERT_TRUE(LoadBytes(table, MakeTableBytes(8, true, { { "Low", 1.0f, -1 }, { "Zero", 1.0f, 0 }, { "ZeroToo", 1.0f, 0 }, { "High", 1.0f, 5 } }))
			.IsSuccess());
		constexpr std::uint8_t low = 0, zero = 1, zeroToo = 2, high = 3;
		// An empty filter accepts any input. It doesn't mean that nothing is allowed.
		const std::array<std::uint8_t, 0> anything{};

		// With no press waiting, the search answers with position -1 and the take with NoInput.
		EXPECT_EQ(table.FindHighestPriority(anything), -1);
		EXPECT_EQ(table.TakeHighestPriority(anything), NoInput);

		for (const auto input : { low, zeroToo, zero, high, low })
		{
			ASSERT_TRUE(table.AppendPress(input));
		}
		EXPECT_EQ(table.DescribeBufferedPresses(), "Low, ZeroToo, Zero, High, Low");

		// A filter naming an input with no waiting press finds nothing; naming one twice is naming it once
		const std::array<std::uint8_t, 1> onlyZero{ zero };
		const std::array<std::uint8_t, 3> lowTwice{ low, low, zero };
		const std::array<std::uint8_t, 1> unknown{ 9 };
		// The result is a position in the buffer, not an input's index. The presses lie as Low 0,
		// ZeroToo 1, Zero 2, High 3, Low 4, so Zero is found at 2 although its index is 1, and
		// High is passed over because the filter doesn't name it.
		EXPECT_EQ(table.FindHighestPriority(onlyZero), 2);
		// Zero wins over both Lows, as 0 is higher than -1. The order of the names in the filter
		// plays no part.
		EXPECT_EQ(table.FindHighestPriority(lowTwice), 2);
		EXPECT_EQ(table.FindHighestPriority(unknown), -1);
		EXPECT_EQ(table.TakeHighestPriority(unknown), NoInput);

		// High first; then the older of the two zeros; -1 ranks below 0; the older Low first
		std::vector<std::uint8_t> taken;
		std::vector<std::string> leftAfterEach;
		// The loop ends because a take also removes the press it returns.
		while (table.GetBufferedPressCount() > 0)
		{
			taken.push_back(table.TakeHighestPriority(anything));
			leftAfterEach.push_back(table.DescribeBufferedPresses());
		}
		EXPECT_THAT(taken, ElementsAre(high, zeroToo, zero, low, low));
		// A removal closes the gap and keeps the rest in the order of arrival, on which the
		// preference for the older press depends.
		EXPECT_THAT(leftAfterEach, ElementsAre("Low, ZeroToo, Zero, Low", "Low, Zero, Low", "Low, Low", "Low", "nothing"));
	}

	TEST_F(InputTable, ListTextsJoinNamesWithNothingForAnEmptyList)
	{
		cInputBuffer table;
		ASSERT_TRUE(LoadBytes(table, MakeTableBytes(2, false, { { "LightAttack" }, { "Dodge" } })).IsSuccess());
		const std::vector<std::uint8_t> none, one{ 1 }, three{ 0, 1, 0 }, withUnknown{ 0, NoInput, 1 };
		EXPECT_EQ(table.DescribeInputs(none), "nothing");
		EXPECT_EQ(table.DescribeInputs(one), "Dodge");
		EXPECT_EQ(table.DescribeInputs(three), "LightAttack, Dodge, LightAttack");
		// An unknown index has an empty name, and the separator still goes in front of what follows
		EXPECT_EQ(table.DescribeInputs(withUnknown), "LightAttack, , Dodge");
		EXPECT_EQ(table.DescribeBufferedPresses(), "nothing");

		// Into a text that is reused: each description replaces what the text held
		std::string text = "left over";
		table.DescribeInputs(three, text);
		EXPECT_EQ(text, "LightAttack, Dodge, LightAttack");
		table.DescribeInputs(none, text);
		EXPECT_EQ(text, "nothing");
		table.DescribeBufferedPresses(text);
		EXPECT_EQ(text, "nothing");
		// The bound has to cover the longest name in every place: 3 * 11 letters and 2 separators
		// of 2 make 37. A text reserved to this length can then take any list of three without
		// growing.
		EXPECT_GE(table.GetLongestDescriptionLength(3), std::string("LightAttack, LightAttack, LightAttack").size());
	}

	TEST_F(InputTable, TheBufferNeverGrowsPastItsCapacityOrItsReservedStorage)
	{
		cInputBuffer table;
		ASSERT_TRUE(LoadBytes(table, MakeTableBytes(3, true, { { "A" }, { "B" } })).IsSuccess());
		// Taken before the first press and compared again below: the same address means that the
		// presses were never moved to new storage.
		const auto* const storage = table.GetBufferedPresses().data();
		EXPECT_TRUE(table.AppendPress(0));
		EXPECT_TRUE(table.AppendPress(1));
		EXPECT_TRUE(table.AppendPress(0));
		// The capacity is 3, so the fourth press is refused and the three that wait stay as they
		// are.
		EXPECT_FALSE(table.AppendPress(1));
		// An index outside the table never enters the buffer
		table.RemoveOldestPress();
		// The removal above left a free slot, so these two are refused for their index and not
		// because the buffer is full. Indexes 0 and 1 are the valid ones here.
		EXPECT_FALSE(table.AppendPress(2));
		EXPECT_FALSE(table.AppendPress(NoInput));
		EXPECT_EQ(table.DescribeBufferedPresses(), "B, A");
		EXPECT_EQ(table.GetBufferedPresses().data(), storage);
		// What waits is B, A, so the oldest press of input 0 is at position 1.
		EXPECT_EQ(table.FindOldestPressOf(0), 1);
		EXPECT_EQ(table.FindOldestPressOf(2), -1);
		// A position past the end removes nothing.
		table.RemovePressAt(5);
		EXPECT_EQ(table.GetBufferedPressCount(), 2u);
		table.ClearPresses();
		EXPECT_EQ(table.DescribeBufferedPresses(), "nothing");
	}

	TEST_F(InputTable, AfterARejectedFileTheGameHasNoInputsAndItsPressesDoNothing)
	{
		// The names are the right ones; the capacity of 0 is what gets the file rejected.
		WriteFileBytes(directory / "data/InputBuffers/combat.inputbuffer", MakeTableBytes(0, false, { { "LightAttack" }, { "HeavyAttack" }, { "Dodge" }, { "Jump" } }));
		cRules rules;
		EXPECT_EQ(rules.LoadInputTable(), ResultCodes::InvalidFile);
		for (const auto input : { rules.GetInput(cRules::eRole::LightAttack), rules.GetInput(cRules::eRole::HeavyAttack), rules.GetInput(cRules::eRole::Dodge), rules.GetInput(cRules::eRole::Jump) })
		{
			EXPECT_EQ(input, NoInput);
		}
		// The rejection only: no "There is no input named" lines follow it
		EXPECT_THAT(TakeLogLines(), ElementsAre(Message(Mismatch, "data/InputBuffers/combat.inputbuffer", 8 + 8 * 4 + 35, 4)));

		for (const auto mode : { cRules::eMode::Free, cRules::eMode::Attacking, cRules::eMode::InTheAir })
		{
			rules.SetMode(mode);
			// Drops what the change of mode logged, so the check below sees the lines of the
			// presses alone.
			TakeLogLines();
			// GetInput gives NoInput here, and such a press must neither be used at once, as in
			// Free, nor wait, as in the other modes.
			rules.Press(rules.GetInput(cRules::eRole::LightAttack));
			rules.Press(rules.GetInput(cRules::eRole::Dodge));
			EXPECT_THAT(TakeLogLines(), IsEmpty());
			EXPECT_THAT(rules.GetPressedHistory(), IsEmpty());
			EXPECT_EQ(rules.GetInputBuffer().GetBufferedPressCount(), 0u);
		}
	}

	TEST_F(InputTable, TheGameResolvesItsFourInputsByNameAndReportsAMissingOne)
	{
		// The file's order differs from that of the roles and starts with an unrelated input, so
		// indexes taken from position instead of name would be wrong.
		WriteFileBytes(directory / "data/InputBuffers/combat.inputbuffer",
			MakeTableBytes(5, false, { { "Spare" }, { "Dodge" }, { "HeavyAttack" }, { "LightAttack" } }));
		cRules rules;
		// A missing name is reported but doesn't fail the load, and the other three roles keep
		// their inputs.
		EXPECT_TRUE(rules.LoadInputTable().IsSuccess());
		EXPECT_EQ(rules.GetInput(cRules::eRole::LightAttack), 3);
		EXPECT_EQ(rules.GetInput(cRules::eRole::HeavyAttack), 2);
		EXPECT_EQ(rules.GetInput(cRules::eRole::Dodge), 1);
		EXPECT_EQ(rules.GetInput(cRules::eRole::Jump), NoInput);
		EXPECT_THAT(TakeLogLines(), ElementsAre("There is no input named \"Jump\" in the input buffer"));
	}

	TEST_F(InputTable, TheShippedFileHoldsTheFourInputsWithTheDodgeRankingHighest)
	{
		cInputBuffer table;
		// The working directory is a temporary one, so the path starts at the source directory.
		// The temporary string behind c_str() lives until the whole statement ends, which covers
		// the call.
		ASSERT_TRUE(table.Load((std::filesystem::path(QUELLON_SOURCE_DIR) / cInputBuffer::DefaultPath).string().c_str()).IsSuccess());
		const std::uint8_t light = table.FindInput("LightAttack"), heavy = table.FindInput("HeavyAttack"), dodge = table.FindInput("Dodge"),
			jump = table.FindInput("Jump");
		// An empty log means that all four names were found, so the priorities below belong to
		// real inputs.
		EXPECT_THAT(TakeLogLines(), IsEmpty());
		EXPECT_GT(table.GetInputDefinition(dodge).priority, table.GetInputDefinition(heavy).priority);
		EXPECT_GT(table.GetInputDefinition(heavy).priority, table.GetInputDefinition(light).priority);
		EXPECT_GT(table.GetInputDefinition(light).priority, table.GetInputDefinition(jump).priority);
		// Five slots fit left of the teapot on the board
		EXPECT_EQ(table.GetBufferCapacity(), 5);
		EXPECT_FALSE(table.AreDuplicatesAllowed());
	}
}

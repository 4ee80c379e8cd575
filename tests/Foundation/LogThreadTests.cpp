/*
 * Lets two threads write to the one log at the same time, then reads the file back and takes it
 * apart line by line. A torn, lost, repeated or reordered line fails one of the checks on its
 * format, its number or the final counts.
 */
#include "Engine/Foundation/Log.h"

#include "PlatformTexts.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace
{
	using namespace quellon;

	TEST(Log, TwoThreadsWritingAtOnceLeaveOnlyWholeLines)
	{
		const Tests::cTestDirectory directory;
		constexpr int lineCount = 10000;
		const auto write = [](const char i_name)
		{
			for (int i = 0; i < lineCount; ++i)
			{
				// Every tenth line an error, so flushes meet writes of the other thread
				if ((i % 10) == 0)
				{
					Log::Error("Thread %c line %05d with some text to make the line longer than a few bytes", i_name, i);
				}
				else
				{
					Log::Message("Thread %c line %05d with some text to make the line longer than a few bytes", i_name, i);
				}
			}
		};
		std::thread first(write, 'A'), second(write, 'B');
		first.join();
		second.join();
		// Closed only after both joins, as a later message would re-open the log and add lines.
		ASSERT_EQ(Log::CleanUp(), ResultCodes::Success);

		std::istringstream contents(Tests::WithoutLogLineEnds(Tests::ReadLog()));
		std::string line;
		std::getline(contents, line);
		EXPECT_EQ(line, "Re-opened log file");
		std::set<std::string> seen;
		// The number expected next from each thread, A at index 0 and B at index 1.
		int nextOf[2] = { 0, 0 };
		while (std::getline(contents, line) && (line != "Closing log file"))
		{
			char name = 0;
			int number = -1;
			char tail[128] = {};
			// %d reads the zero-padded number as decimal, so 00042 gives 42, and 127 leaves room
			// in tail for the terminating zero.
			ASSERT_EQ(std::sscanf(line.c_str(), "Thread %c line %d %127[^\n]", &name, &number, tail), 3) << line;
			ASSERT_TRUE((name == 'A') || (name == 'B')) << line;
			EXPECT_STREQ(tail, "with some text to make the line longer than a few bytes");
			// Each thread's lines appear in the order it wrote them
			EXPECT_EQ(number, nextOf[name - 'A']++) << line;
			seen.insert(line);
		}
		// The loop also ends when the text runs out; this tells the two cases apart.
		EXPECT_EQ(line, "Closing log file");
		EXPECT_FALSE(std::getline(contents, line));
		EXPECT_EQ(nextOf[0], lineCount);
		EXPECT_EQ(nextOf[1], lineCount);
		EXPECT_EQ(seen.size(), 2u * lineCount);
	}
}

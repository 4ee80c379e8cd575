// The program's arguments as one line: split by Windows' rules, and quoted so that they split back

#include "Engine/Platform/CommandLine.h"

#include <gtest/gtest.h>

namespace quellon::FoundationTests
{
	namespace
	{
		struct sSplitCase
		{
			const char* line;
			std::vector<std::string> arguments;
		};
	}

	TEST(CommandLine, SplitFollowsWindowsRules)
	{
		const sSplitCase cases[] = {
			{ "", {} },
			{ "  \t ", {} },
			{ "--record session.txt", { "--record", "session.txt" } },
			{ "  --replay\t\"my session.txt\"  ", { "--replay", "my session.txt" } },
			{ "a\"b c\"d e", { "ab cd", "e" } },
			{ "\"\"", { "" } },
			{ "\"unclosed quote", { "unclosed quote" } },
			// Backslashes are literal unless a quote follows them
			{ "C:\\dir\\file.txt C:\\dir\\", { "C:\\dir\\file.txt", "C:\\dir\\" } },
			{ "a\\\\\"b c\"", { "a\\b c" } },
			{ "a\\\"b c", { "a\"b", "c" } },
			{ "a\\\\\\\"b", { "a\\\"b" } },
		};
		for (const auto& testCase : cases)
		{
			EXPECT_EQ(CommandLine::Split(testCase.line), testCase.arguments) << testCase.line;
		}
		EXPECT_TRUE(CommandLine::Split(nullptr).empty());
	}

	TEST(CommandLine, QuotedArgumentsSplitBackUnchanged)
	{
		const std::vector<std::string> arguments = { "--record", "plain", "", "two words", "tab\there", "say \"hi\"", "ends\\",
			"ends in space\\", "back\\\\slashes\\\"", "C:\\Program Files\\quellon\\", "\"", "\\" };
		std::string line;
		for (const auto& argument : arguments)
		{
			line += CommandLine::Quote(argument) + ' ';
		}
		EXPECT_EQ(CommandLine::Split(line.c_str()), arguments) << line;
		// An argument that needs nothing stays as it is
		EXPECT_EQ(CommandLine::Quote("session.txt"), "session.txt");
		EXPECT_EQ(CommandLine::Quote("dir\\file"), "dir\\file");
	}
}

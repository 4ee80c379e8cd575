// --help and --version of both programs: answered on standard output with exit code 0 before
// anything else happens, and the help and the manual pages name every option, key and command

#include "Game/Rules/ControlKeys.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TestFiles.h"
#include "tools/inputbuffer/ToolCommandTable.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;
	using tNames = std::set<std::string>;

	constexpr std::uint32_t s_timeout = 60000;
	const std::string s_program = QUELLON_PROGRAM;
	const std::string s_tool = QUELLON_INPUTBUFFER_TOOL;
	const std::string s_manualPages = QUELLON_MANUAL_PAGES_DIR;

	// Without a display to connect to: an answer that tried to open a window would fail
	sProgramResult RunWithoutDisplay(const std::string& i_program, const std::string& i_folder, const std::vector<std::string>& i_arguments)
	{
		std::vector<std::string> arguments{ "-u", "DISPLAY", i_program };
		arguments.insert(arguments.end(), i_arguments.begin(), i_arguments.end());
		return RunProgram("/usr/bin/env", i_folder, s_timeout, arguments);
	}


	// The words of "a, b c" as separate names
	std::vector<std::string> SplitNames(const std::string& i_text)
	{
		std::vector<std::string> names;
		std::istringstream stream(i_text);
		for (std::string word; stream >> word;)
		{
			if (word.ends_with(','))
			{
				word.pop_back();
			}
			if (!word.empty())
			{
				names.push_back(word);
			}
		}
		return names;
	}

	// The help's entries under i_heading ("Keys:"): each entry line is indented by two spaces and its
	// names end at the next run of two spaces. All names of an entry, or only its first.
	tNames HelpEntries(const std::string& i_help, const std::string& i_heading, const bool i_isAllNames)
	{
		tNames names;
		const auto lines = SplitLines(i_help);
		auto line = std::find(lines.begin(), lines.end(), i_heading);
		EXPECT_NE(line, lines.end()) << "no \"" << i_heading << "\" in the help";
		for (++line; (line != lines.end()) && !line->empty(); ++line)
		{
			if (!line->starts_with("  ") || line->starts_with("   "))
			{
				continue;
			}
			const auto entry = SplitNames(line->substr(2, line->find("  ", 2) - 2));
			if (!entry.empty())
			{
				names.insert(entry.begin(), i_isAllNames ? entry.end() : entry.begin() + 1);
			}
		}
		return names;
	}

	// The manual page's tagged paragraphs (.TP) in the section .SH i_section, read from its source:
	// the tag line's words without their font macro, quotes and escapes
	tNames ManualPageEntries(const std::string& i_page, const std::string& i_section, const bool i_isAllNames)
	{
		tNames names;
		const auto lines = SplitLines(ReadWholeText(s_manualPages + "/" + i_page));
		EXPECT_FALSE(lines.empty()) << i_page;
		bool isInSection = false;
		for (std::size_t i = 0; i < lines.size(); ++i)
		{
			if (lines[i].starts_with(".SH "))
			{
				isInSection = (lines[i] == ".SH " + i_section);
			}
			else if (isInSection && (lines[i] == ".TP") && (i + 1 < lines.size()))
			{
				std::string tag = lines[i + 1];
				tag.erase(0, tag.find(' ') + 1);
				std::string plain;
				for (std::size_t c = 0; c < tag.size(); ++c)
				{
					if (tag[c] == '\\' && (c + 1 < tag.size()))
					{
						plain += tag[++c];
					}
					else if (tag[c] != '"')
					{
						plain += tag[c];
					}
				}
				const auto entry = SplitNames(plain);
				if (!entry.empty())
				{
					names.insert(entry.begin(), i_isAllNames ? entry.end() : entry.begin() + 1);
				}
			}
		}
		return names;
	}

	struct sAnswerCase
	{
		const char* name;
		bool isTool;
		std::vector<std::string> arguments;
		bool isHelp;
	};

	void PrintTo(const sAnswerCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class AnswerTest : public testing::TestWithParam<sAnswerCase> {};

	TEST_P(AnswerTest, GoesToStandardOutputWithZeroAndLeavesTheFolderAsItWas)
	{
		const cTemporaryDirectory folder;
		ASSERT_FALSE(folder.GetPath().empty());
		const auto& answer = GetParam();
		const std::string name = answer.isTool ? "quellon-inputbuffer" : "quellon";
		const auto result = RunWithoutDisplay(answer.isTool ? s_tool : s_program, folder.GetPath(), answer.arguments);
		ASSERT_TRUE(result.isStarted) << result.startError;
		EXPECT_EQ(result.exitCode, 0) << result.standardError;
		EXPECT_EQ(result.standardError, "");
		if (answer.isHelp)
		{
			EXPECT_THAT(result.standardOutput, testing::StartsWith("Usage: " + name + " "));
			// It points to the manual page
			EXPECT_THAT(result.standardOutput, testing::HasSubstr(answer.isTool ? "More in quellon-inputbuffer(1).\n" : "quellon(6).\n"));
		}
		else
		{
			EXPECT_EQ(result.standardOutput, name + " " QUELLON_VERSION "\n");
		}
		// No quellon.log, no session file, nothing
		EXPECT_TRUE(fs::is_empty(folder.GetFolder()));
	}

	INSTANTIATE_TEST_SUITE_P(BothPrograms, AnswerTest,
		testing::Values(
			sAnswerCase{ "ProgramHelp", false, { "--help" }, true },
			sAnswerCase{ "ProgramVersion", false, { "--version" }, false },
			sAnswerCase{ "ProgramHelpAfterARecording", false, { "--record", "session.txt", "--help" }, true },
			sAnswerCase{ "ProgramVersionBeforeHelpAndAfterAWrongWord", false, { "--recrod", "--version", "--help" }, false },
			sAnswerCase{ "ToolHelp", true, { "--help" }, true },
			sAnswerCase{ "ToolVersion", true, { "--version" }, false },
			sAnswerCase{ "ToolHelpAfterACommand", true, { "write", "source.txt", "--help" }, true }),
		[](const testing::TestParamInfo<sAnswerCase>& i_info) { return std::string(i_info.param.name); });

	TEST(ToolCommandLine, AWrongOneGetsTheShortUsageOnStandardErrorWithTwo)
	{
		const cTemporaryDirectory folder;
		for (const std::vector<std::string>& arguments : { std::vector<std::string>{}, { "--helps" }, { "-h" }, { "check" } })
		{
			const auto result = RunWithoutDisplay(s_tool, folder.GetPath(), arguments);
			EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
			EXPECT_EQ(result.standardOutput, "") << testing::PrintToString(arguments);
			// What was wrong first, when there is anything to name
			EXPECT_THAT(result.standardError, testing::StartsWith(arguments.empty() ? "usage: quellon-inputbuffer " : "quellon-inputbuffer: "))
				<< testing::PrintToString(arguments);
			EXPECT_THAT(result.standardError, testing::HasSubstr("usage: quellon-inputbuffer ")) << testing::PrintToString(arguments);
		}
	}

	TEST(HelpAndManualPages, NameEveryOptionKeyAndCommand)
	{
		tNames keys{ "F5", "Escape" };
		for (const auto& key : quellon::ControlKeys)
		{
			keys.insert(key.name);
		}
		const tNames options{ "--record", "--replay", "--partial", "--help", "--version" };
		tNames toolCommands;
		for (const auto& command : quellon::GetToolCommands())
		{
			toolCommands.insert(command.name);
		}
		tNames toolOptions{ "--help", "--version" };
		for (const auto& option : quellon::ToolOptions)
		{
			if (option.help != nullptr)
			{
				toolOptions.insert(option.name);
			}
		}

		const auto help = RunWithoutDisplay(s_program, "/", { "--help" }).standardOutput;
		EXPECT_EQ(HelpEntries(help, "Options:", false), options);
		EXPECT_EQ(HelpEntries(help, "Keys:", true), keys);
		EXPECT_EQ(ManualPageEntries("quellon.6", "OPTIONS", false), options);
		EXPECT_EQ(ManualPageEntries("quellon.6", "KEYS", true), keys);

		const auto toolHelp = RunWithoutDisplay(s_tool, "/", { "--help" }).standardOutput;
		EXPECT_EQ(HelpEntries(toolHelp, "Commands:", false), toolCommands);
		EXPECT_EQ(HelpEntries(toolHelp, "Options:", false), toolOptions);
		EXPECT_EQ(ManualPageEntries("quellon-inputbuffer.1", "COMMANDS", false), toolCommands);
		EXPECT_EQ(ManualPageEntries("quellon-inputbuffer.1", "OPTIONS", false), toolOptions);
	}

	// A manual page's macro line as it reads: the words of its arguments, those in italics (the
	// operands) in capitals as the tool writes them; the alternating macros (.BI, .RB, ...) join
	// their arguments without a space
	std::string ReadMacroLine(const std::string& i_line)
	{
		const std::string macro = i_line.substr(0, i_line.find(' '));
		std::vector<std::string> arguments;
		bool isQuoted = false;
		for (std::size_t c = macro.size(); c < i_line.size(); ++c)
		{
			if (i_line[c] == '"')
			{
				isQuoted = !isQuoted;
				if (isQuoted)
				{
					arguments.emplace_back();
				}
			}
			else if (i_line[c] == ' ' && !isQuoted)
			{
				arguments.emplace_back();
			}
			else
			{
				if (arguments.empty())
				{
					arguments.emplace_back();
				}
				arguments.back() += (i_line[c] == '\\' && c + 1 < i_line.size()) ? i_line[++c] : i_line[c];
			}
		}
		std::erase(arguments, std::string());
		const bool isAlternating = macro.size() == 3;
		std::string text;
		for (std::size_t i = 0; i < arguments.size(); ++i)
		{
			const char font = isAlternating ? macro[1 + i % 2] : macro[1];
			std::string argument = arguments[i];
			if (font == 'I')
			{
				// Operands are lowercase on the page and in capitals in the tool; a file's extension
				// keeps its case
				bool isExtension = false;
				for (char& character : argument)
				{
					isExtension = (character == '.') || (isExtension && character != ' ');
					character = isExtension ? character : static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
				}
			}
			text += ((isAlternating || text.empty()) ? "" : " ") + argument;
		}
		return text;
	}

	// The section's lines that follow each of its i_after lines (".TP"), or its groups of lines up to
	// each ".br" when i_after is empty, each read as ReadMacroLine reads it and joined by spaces
	std::vector<std::string> ManualPageLines(const std::string& i_page, const std::string& i_section, const std::string& i_after)
	{
		std::vector<std::string> read;
		const auto lines = SplitLines(ReadWholeText(s_manualPages + "/" + i_page));
		bool isInSection = false;
		std::string group;
		for (std::size_t i = 0; i < lines.size(); ++i)
		{
			if (lines[i].starts_with(".SH "))
			{
				isInSection = (lines[i] == ".SH " + i_section);
			}
			else if (isInSection && !i_after.empty() && lines[i] == i_after && i + 1 < lines.size())
			{
				read.push_back(ReadMacroLine(lines[i + 1]));
			}
			else if (isInSection && i_after.empty())
			{
				if (lines[i] == ".br")
				{
					read.push_back(group);
					group.clear();
				}
				else
				{
					const std::string text = ReadMacroLine(lines[i]);
					group += (group.empty() || text.empty() || text.starts_with(']') ? "" : " ") + text;
				}
			}
		}
		if (!group.empty())
		{
			read.push_back(group);
		}
		return read;
	}

	// The manual page's synopsis and its commands' and options' tags are those of the tool's tables
	TEST(HelpAndManualPages, TheToolsPageHasTheTablesCommandsAndOptions)
	{
		using namespace quellon;
		std::vector<std::string> synopsis;
		std::vector<std::string> commandTags;
		for (const auto& command : GetToolCommands())
		{
			synopsis.push_back("quellon-inputbuffer " + ToolCommandText::MakeSynopsis(command, false));
			commandTags.push_back(std::string(command.name) + " " + command.operands);
		}
		synopsis.push_back("quellon-inputbuffer --help | --version");
		EXPECT_EQ(ManualPageLines("quellon-inputbuffer.1", "SYNOPSIS", ""), synopsis);

		// A command's first tag is its name and operands; another (replay with --expect) may follow it
		std::vector<std::string> pageCommandTags;
		for (const auto& tag : ManualPageLines("quellon-inputbuffer.1", "COMMANDS", ".TP"))
		{
			if (pageCommandTags.empty() || tag.substr(0, tag.find(' ')) != pageCommandTags.back().substr(0, pageCommandTags.back().find(' ')))
			{
				pageCommandTags.push_back(tag);
			}
		}
		EXPECT_EQ(pageCommandTags, commandTags);

		std::vector<std::string> optionTags;
		for (const auto& option : ToolOptions)
		{
			if (option.help != nullptr)
			{
				optionTags.push_back(std::string(option.name) + (option.value != nullptr ? std::string(" ") + option.value : ""));
			}
		}
		optionTags.insert(optionTags.end(), { "--help", "--version" });
		EXPECT_EQ(ManualPageLines("quellon-inputbuffer.1", "OPTIONS", ".TP"), optionTags);
	}

	// A line of 80 characters already wraps on some terminals of 80 columns
	TEST(HelpAndManualPages, TheHelpFitsEightyColumns)
	{
		for (const auto& program : { s_program, s_tool })
		{
			for (const auto& line : SplitLines(RunWithoutDisplay(program, "/", { "--help" }).standardOutput))
			{
				EXPECT_LT(line.size(), 80u) << program << ": " << line;
			}
		}
	}

	TEST(HelpAndManualPages, RenderWithoutAWarning)
	{
		const std::pair<std::string, std::string> pages[] = { { "quellon.6", "QUELLON(6)" }, { "quellon-inputbuffer.1", "QUELLON-INPUTBUFFER(1)" } };
		for (const auto& [page, title] : pages)
		{
			const std::string path = s_manualPages + "/" + page;
			// groff's own checks, all warnings on
			const auto groff = RunProgram("/usr/bin/groff", "/", s_timeout, { "-man", "-Tutf8", "-ww", "-z", path });
			ASSERT_TRUE(groff.isStarted) << groff.startError;
			EXPECT_EQ(groff.exitCode, 0) << page;
			EXPECT_EQ(groff.standardError, "") << page;
			// As a reader gets it: man's own warnings too, and the page's title on the first line
			const auto man = RunProgram("/usr/bin/env", "/", s_timeout, { "MANWIDTH=80", "/usr/bin/man", "--warnings", "-l", path + ".gz" });
			ASSERT_TRUE(man.isStarted) << man.startError;
			EXPECT_EQ(man.exitCode, 0) << page << "\n" << man.standardError;
			EXPECT_EQ(man.standardError, "") << page;
			EXPECT_THAT(man.standardOutput, testing::StartsWith(title)) << page;
			EXPECT_THAT(man.standardOutput, testing::HasSubstr("\nNAME\n")) << page;
		}
	}
}

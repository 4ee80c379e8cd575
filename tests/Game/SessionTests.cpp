// Recorded sessions: the reader's checks and messages, the recorder's file, and replays that give
// the rule lines of the run that was recorded

#include "Game/Rules/RuleLines.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionPlayer.h"
#include "Game/Rules/cSessionRecorder.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace quellon::GameTests
{
	namespace
	{
		using testing::ElementsAre;
		using testing::IsEmpty;

		constexpr const char* Table = "table\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput HeavyAttack window 1 priority 2\n"
									  "input Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend\n";

		// The cases of a test share one session and one message, so each parse starts from what
		// the case before it left behind. That is wanted: a reader that failed to reset its
		// outputs would show up in the next case.
		class Session : public cInTemporaryDirectory
		{
		protected:
			void WriteText(const char* i_name, const std::string& i_text)
			{
				ASSERT_TRUE(WriteTextFile(directory / i_name, i_text));
			}

			sSession session;
			std::string message;
		};
	}

	TEST_F(Session, AHandWrittenSessionIsReadWithItsTablesKeysAndStepsAndCommentsAndCrLfIgnored)
	{
		const std::string text = std::string("quellon session 1\r\n# the table at the start\r\n\r\n") + Table
			+ "0 key 2\n3 key J\n  # indented comment\n3 key Space\n40 reload\ncapacity 6\n# inside a table too\nduplicates yes\n"
			  "input LightAttack window 1.2 priority 1\nend\n44 key Enter\nsteps 180\n\n# after the end\n";
		ASSERT_TRUE(SessionReader::Parse(text, "hand.session", session, message).IsSuccess()) << message;
		EXPECT_EQ(session.startTable.capacity, 5);
		ASSERT_EQ(session.startTable.inputs.size(), 4u);
		EXPECT_EQ(session.startTable.inputs[3].name, "Jump");
		EXPECT_EQ(session.startTable.inputs[3].bufferWindow, 1.5f);
		ASSERT_EQ(session.events.size(), 5u);
		EXPECT_EQ(session.events[0].key, eControlKey::Attacking);
		EXPECT_EQ(session.events[2].key, eControlKey::Jump);
		// J and Space share step 3. Equal step counts are allowed and keep the order of the file;
		// a count goes backwards when it is smaller than the one before.
		EXPECT_EQ(session.events[2].stepCount, 3u);
		EXPECT_EQ(session.events[2].lineNumber, 15u);
		ASSERT_TRUE(session.events[3].isReload);
		EXPECT_EQ(session.events[3].stepCount, 40u);
		// A reload event carries a table of its own. The start table above still reads capacity 5
		// after the reload has been parsed, so a replay can begin with the one and switch to the
		// other.
		EXPECT_EQ(session.events[3].table.capacity, 6);
		EXPECT_TRUE(session.events[3].table.areDuplicatesAllowed);
		EXPECT_EQ(session.events[3].table.inputs[0].bufferWindow, 1.2f);
		EXPECT_EQ(session.events[4].key, eControlKey::EndOrCut);
		EXPECT_EQ(session.stepCount, 180u);
	}

	TEST_F(Session, ABadSessionGivesOneMessageNamingTheFileAndLineAndNothingElse)
	{
		const std::string start = std::string("quellon session 1\n") + Table;
		const struct
		{
			const char* name;
			// A std::string, because two cases hold a NUL byte and a plain literal would end
			// there. Those give the length by hand: "1 key J", the NUL, "K" and the line end are
			// 10 bytes, and "steps 2" with its line end makes 18. A changed text needs its count
			// changed as well.
			std::string text;
			std::string expected;
		} cases[]{
			{ "empty", "", "\"s\" line 1: empty file" },
			{ "other format", "quellon recording 1\n", "\"s\" line 1: bad first line: expected \"quellon session 1\"" },
			{ "comment first", "# hello\nquellon session 1\n", "\"s\" line 1: bad first line: expected \"quellon session 1\"" },
			{ "unknown version", "quellon session 2\n" + std::string(Table) + "steps 0\n", "\"s\" line 1: unknown version \"2\" (version 1 is known)" },
			{ "no table", "quellon session 1\n0 key J\n", "\"s\" line 2: expected \"table\", the table in use at the start" },
			{ "unknown key", start + "0 key 2\n1 key j\nsteps 2\n", "\"s\" line 11: unknown key \"j\"" },
			{ "unknown key Escape", start + "1 key Escape\nsteps 2\n", "\"s\" line 10: unknown key \"Escape\"" },
			{ "bad number", start + "1x key J\nsteps 2\n", "\"s\" line 10: bad number \"1x\" (a step count from 0 to 100000000)" },
			{ "negative steps", start + "steps -1\n", "\"s\" line 10: bad number \"-1\" (a step count from 0 to 100000000)" },
			{ "steps beyond the limit", start + "steps 100000001\n", "\"s\" line 10: bad number \"100000001\" (a step count from 0 to 100000000)" },
			{ "overflowing steps", start + "99999999999999999999999 key J\nsteps 1\n", "\"s\" line 10: bad number \"99999999999999999999999\" (a step count from 0 to 100000000)" },
			{ "backwards", start + "5 key J\n4 key K\nsteps 9\n", "\"s\" line 11: steps go backwards (4 after 5)" },
			{ "final count below an event", start + "5 key J\nsteps 4\n", "\"s\" line 11: steps go backwards (4 after 5)" },
			{ "event after steps", start + "steps 4\n5 key J\n", "\"s\" line 11: a line after the final \"steps\" line" },
			{ "truncated", start + "5 key J\n", "\"s\" line 10: the session ends without its final \"steps\" line (truncated)" },
			{ "only the first line", "quellon session 1\n", "\"s\" line 2: expected \"table\", the table in use at the start" },
			{ "only the first line, without its line end", "quellon session 1", "\"s\" line 2: expected \"table\", the table in use at the start" },
			// 2^64 + 100 and 2^64 wrap to 100 and 0 in 64 bits
			{ "a key at 2^64 + 100 steps", start + "18446744073709551716 key J\nsteps 200\n",
				"\"s\" line 10: bad number \"18446744073709551716\" (a step count from 0 to 100000000)" },
			{ "2^64 final steps", start + "steps 18446744073709551616\n", "\"s\" line 10: bad number \"18446744073709551616\" (a step count from 0 to 100000000)" },
			{ "a hundred digits", start + "steps " + std::string(100, '9') + "\n", "\"s\" line 10: bad number \"" + std::string(100, '9') + "\" (a step count from 0 to 100000000)" },
			{ "control bytes in a number", start + "steps \x1b[2J\n", "\"s\" line 10: bad number \"\\x1b[2J\" (a step count from 0 to 100000000)" },
			{ "control bytes in a key", start + "1 key \x1b]0;x\x07\nsteps 2\n", "\"s\" line 10: unknown key \"\\x1b]0;x\\x07\"" },
			{ "a NUL in a key", start + std::string("1 key J\0K\nsteps 2\n", 18), "\"s\" line 10: unknown key \"J\\x00K\"" },
			{ "a name with an escape sequence", "quellon session 1\ntable\ncapacity 5\nduplicates no\ninput Jump\x1b]0;owned\x07 window 1 priority 0\nend\nsteps 1\n",
				"\"s\" line 5: bad input name \"Jump\\x1b]0;owned\\x07\": a name has no control bytes, blanks or \"#\"" },
			{ "a NUL in a name", "quellon session 1\ntable\ncapacity 5\nduplicates no\n" + std::string("input Jump\0Dodge window 1 priority 0\n", 37) + "end\nsteps 1\n",
				"\"s\" line 5: bad input name \"Jump\\x00Dodge\": a name has no control bytes, blanks or \"#\"" },
			{ "an unknown statement with control bytes", start + "3 reload\n\x1b[31mred\n", "\"s\" line 11: unknown statement \"\\x1b[31mred\"" },
			{ "table not closed", "quellon session 1\ntable\ncapacity 5\n", "\"s\" line 2: the table block is not closed by \"end\"" },
			{ "reload not closed", start + "3 reload\ncapacity 5\nduplicates no\nsteps 5\n", "\"s\" line 13: unknown statement \"steps\"" },
			{ "reload at the end", start + "3 reload\n", "\"s\" line 10: the table block is not closed by \"end\"" },
			{ "bad table line", "quellon session 1\ntable\ncapacity 0\n", "\"s\" line 3: expected \"capacity <1 to 255>\"" },
			{ "incomplete table", "quellon session 1\ntable\ncapacity 5\nend\nsteps 1\n",
				"\"s\" line 4: the table that starts on line 2 is incomplete: the source needs a capacity, a duplicates line and at least one input" },
			{ "line too long", start + "0 key J" + std::string(4096, ' ') + "\nsteps 1\n", "\"s\" line 10: line too long (4103 bytes; at most 4096)" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// A mark that no case would produce. The check for 0 below then proves that a failed
			// parse clears the step count, instead of finding a 0 that was there already.
			session.stepCount = 77;
			EXPECT_EQ(SessionReader::Parse(testCase.text, "s", session, message), ResultCodes::InvalidFile);
			EXPECT_EQ(message, testCase.expected);
			EXPECT_TRUE(session.events.empty());
			EXPECT_EQ(session.stepCount, 0u);
			// ElementsAre wants exactly one log line, so a parser that logged a second error, or
			// the same one twice, fails here. Taking the lines also empties the list for the next
			// case.
			EXPECT_THAT(TakeLogLines(), ElementsAre("The session " + testCase.expected));
		}
		// A line of exactly the most bytes is fine, CR LF or not
		const std::string longest = "# " + std::string(4094, '-');
		// Two bytes and 4094 dashes make 4096, the most that a line may have. The CR of the first
		// one isn't counted, or it would have 4097. The final "steps 0" has no line end and is
		// accepted all the same.
		EXPECT_TRUE(SessionReader::Parse(start + longest + "\r\n" + longest + "\nsteps 0", "s", session, message).IsSuccess()) << message;
	}

	TEST_F(Session, ASessionWhoseEnterKeysWouldListMoreHistoryThanTheLimitIsRefusedAtThatEnter)
	{
		// Each Enter after these presses lists them twice, at the longest name (11 bytes) and ", "
		constexpr std::size_t PressCount = 200'000;
		// 2 lists x 200000 presses x 13 bytes are 5200000 bytes for each Enter, so a file of a few
		// megabytes can ask for gigabytes of output.
		constexpr std::uint64_t TextPerEnter = 2 * PressCount * (11 + 2);
		// The division rounds down to the last Enter that still fits. With the 4294967296 bytes
		// that the message names, that is 825: they list 4290000000 bytes, and one more would
		// bring it to 4295200000.
		const auto mostEnters = static_cast<std::size_t>(SessionFormat::MostHistoryText / TextPerEnter);
		std::string presses = std::string("quellon session 1\n") + Table + "0 key 2\n";
		for (std::size_t i = 0; i < PressCount; ++i)
		{
			presses += "1 key J\n";
		}
		const auto enters = [](const std::size_t i_count)
		{
			std::string text;
			for (std::size_t i = 0; i < i_count; ++i)
			{
				text += "2 key Enter\n";
			}
			return text;
		};
		// The line of the first Enter
		const unsigned firstEnter = 11 + static_cast<unsigned>(PressCount);
		const struct
		{
			const char* name;
			std::string events;
			std::string expected;
		} cases[]{
			{ "up to the limit", enters(mostEnters), "" },
			{ "one Enter more", enters(mostEnters + 1), "\"s\" line " + std::to_string(firstEnter + mostEnters) + ": too much to replay: the Enter keys up to here would list more than 4294967296 bytes of press history" },
			{ "expiry empties nothing", enters(mostEnters) + "2 key E\n2 key Enter\n",
				"\"s\" line " + std::to_string(firstEnter + mostEnters + 1) + ": too much to replay: the Enter keys up to here would list more than 4294967296 bytes of press history" },
			{ "Backspace empties the histories", enters(mostEnters) + "2 key Backspace\n2 key J\n" + enters(2000), "" },
			{ "a mode key empties them", enters(mostEnters) + "2 key 3\n2 key J\n" + enters(2000), "" },
			{ "a reload empties them", enters(mostEnters) + "2 reload\n" + std::string(Table).substr(6) + "2 key J\n" + enters(2000), "" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// The final count is 3 because the events reach step 2. The limit is checked while the
			// text is parsed, before any replay, so a refused session costs no output.
			const bool isRead = SessionReader::Parse(presses + testCase.events + "steps 3\n", "s", session, message).IsSuccess();
			// An empty expected text stands for success. The message is looked at just when the
			// parse failed, so this check doesn't depend on what a successful parse leaves in it.
			EXPECT_EQ(isRead ? std::string() : message, testCase.expected);
			TakeLogLines();
		}
	}

	TEST_F(Session, EditorsHabitsReadAsThePlainSession)
	{
		// The header with its line end is 18 bytes, which is why the cases below use substr(18) to
		// put another first line before the same rest.
		const std::string plain = std::string("quellon session 1\n") + Table + "0 key 2\n3 key J\n40 reload\ncapacity 6\nduplicates no\ninput Jump window 1.5 priority 0\nend\nsteps 50\n";
		sSession expected;
		ASSERT_TRUE(SessionReader::Parse(plain, "plain", expected, message).IsSuccess()) << message;
		const struct
		{
			const char* name;
			std::string text;
		} cases[]{
			{ "a byte-order mark", "\xEF\xBB\xBF" + plain },
			{ "a byte-order mark and CR LF", "\xEF\xBB\xBF" + std::string("quellon session 1\r\n") + plain.substr(18) },
			{ "trailing blanks on the first line", "quellon session 1 \t \n" + plain.substr(18) },
			{ "trailing blanks everywhere", "quellon session 1 \r\ntable \ncapacity 5\t\nduplicates no \ninput LightAttack window 0.8 priority 1  \n"
											"input HeavyAttack window 1 priority 2\ninput Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend \t\n"
											"0 key 2 \n3 key J\t\n40 reload \ncapacity 6\nduplicates no\ninput Jump window 1.5 priority 0\nend  \nsteps 50 \r\n" },
			{ "comments after statements", "quellon session 1 # recorded by hand\ntable # at the start\ncapacity 5 # slots\nduplicates no\n"
										   "input LightAttack window 0.8 priority 1 # light\ninput HeavyAttack window 1 priority 2\ninput Dodge window 0.5 priority 3\n"
										   "input Jump window 1.5 priority 0\nend  # done\n0 key 2 # attacking\n3 key J#light\n40 reload # tuned\ncapacity 6\nduplicates no\n"
										   "input Jump window 1.5 priority 0\nend # done\nsteps 50 # the end\n# after the end\n" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// The parse is asserted, not just expected: after a failure the comparisons below
			// would only add noise about a session that was never read.
			ASSERT_TRUE(SessionReader::Parse(testCase.text, "s", session, message).IsSuccess()) << message;
			EXPECT_EQ(session.startTable, expected.startTable);
			ASSERT_EQ(session.events.size(), expected.events.size());
			// The line numbers of the events are left out of the comparison. What has to agree is
			// what a replay acts on: the keys, their steps and the tables.
			for (std::size_t i = 0; i < session.events.size(); ++i)
			{
				EXPECT_EQ(session.events[i].key, expected.events[i].key);
				EXPECT_EQ(session.events[i].stepCount, expected.events[i].stepCount);
				EXPECT_EQ(session.events[i].table, expected.events[i].table);
			}
			EXPECT_EQ(session.stepCount, 50u);
		}
		// The table's own text form follows the same rule
		InputTableSource::sSource source;
		// The literal is split after the byte-order mark because "c" is a hexadecimal digit:
		// written in one piece, the last \x escape would run on into "capacity".
		ASSERT_TRUE(InputTableSource::ParseSource("\xEF\xBB\xBF" "capacity 6 \r\nduplicates no # c\ninput Jump window 1.5 priority 0\t\n", source, message)) << message;
		// Event 2 is the reload, behind the two keys, and its table has the same capacity,
		// duplicates rule and single input as this source.
		EXPECT_EQ(source, expected.events[2].table);
	}

	TEST_F(Session, ACutOffSessionIsReadUpToItsLastWholeEventOnlyWhenAskedFor)
	{
		const std::string start = std::string("quellon session 1\n") + Table;
		const struct
		{
			const char* name;
			std::string text;
			std::size_t eventCount;
			// The step of the last whole event, since a cut-off file has no final count to give.
			// With a key at step 4 the replay stops after 4 steps; a reload at step 7 that lost
			// its "end" is dropped together with its step, which leaves the 0 of the key before
			// it.
			std::uint64_t stepCount;
			std::string note;
		} cases[]{
			{ "no steps line", start + "0 key 2\n4 key J\n",
				2, 4, "\"s\" line 11: the session ends without its final \"steps\" line (truncated); replayed up to its last whole event, line 11 (4 steps)" },
			{ "in the middle of a line", start + "0 key 2\n4 key J\n214 ke",
				2, 4, "\"s\" line 12: expected \"<steps> key <name>\", \"<steps> reload\" or \"steps <count>\"; replayed up to its last whole event, line 11 (4 steps)" },
			// "E" is a key of its own: a last line without its line end is never taken as whole
			{ "a cut-off key name that names another key", start + "0 key 2\n9 key E",
				1, 0, "\"s\" line 11: the session ends without its final \"steps\" line (truncated); replayed up to its last whole event, line 10 (0 steps)" },
			{ "inside a reload's table", start + "0 key 2\n7 reload\ncapacity 6\nduplicates no\ninp",
				1, 0, "\"s\" line 14: unknown statement \"inp\"; replayed up to its last whole event, line 10 (0 steps)" },
			{ "inside a reload's table at a line end", start + "0 key 2\n7 reload\ncapacity 6\n",
				1, 0, "\"s\" line 11: the table block is not closed by \"end\"; replayed up to its last whole event, line 10 (0 steps)" },
			{ "after a whole reload", start + "7 reload\ncapacity 6\nduplicates no\ninput Jump window 1 priority 0\nend\n",
				1, 7, "\"s\" line 14: the session ends without its final \"steps\" line (truncated); replayed up to its last whole event, line 14 (7 steps)" },
			{ "right after the start table", start, 0, 0,
				"\"s\" line 9: the session ends without its final \"steps\" line (truncated); replayed up to its last whole event, line 9 (0 steps)" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// The same text is refused first without the fifth argument. Passing a place for the
			// note is what asks for the tolerant reading, so a caller that leaves it out keeps the
			// strict one.
			EXPECT_EQ(SessionReader::Parse(testCase.text, "s", session, message), ResultCodes::InvalidFile);
			TakeLogLines();
			// Filled beforehand to show that the parse replaces the text and doesn't append to it.
			std::string note = "left over";
			ASSERT_TRUE(SessionReader::Parse(testCase.text, "s", session, message, &note).IsSuccess()) << message;
			EXPECT_EQ(note, testCase.note);
			EXPECT_EQ(session.events.size(), testCase.eventCount);
			EXPECT_EQ(session.stepCount, testCase.stepCount);
			EXPECT_THAT(TakeLogLines(), ElementsAre("The session " + testCase.note));
			// Fresh rules for each case, because a replay refuses rules that have already stepped.
			// It shows that a shortened session is complete enough to be played, not merely to be
			// parsed.
			cRules rules;
			EXPECT_TRUE(Replay(session, rules).IsSuccess());
			EXPECT_EQ(rules.GetStepCount(), testCase.stepCount);
			TakeLogLines();
		}

		// A whole session needs no note; any other fault is still a fault
		std::string note = "left over";
		// The note goes from "left over" to empty, so a caller can tell a whole session from a
		// shortened one by whether the note is empty.
		ASSERT_TRUE(SessionReader::Parse(start + "steps 3", "s", session, message, &note).IsSuccess()) << message;
		EXPECT_EQ(note, "");
		const struct
		{
			const char* name;
			std::string text;
			std::string error;
		} faults[]{
			{ "a fault before the end", start + "1 key Q\n2 key J\n", "\"s\" line 10: unknown key \"Q\"" },
			{ "cut inside the start table", "quellon session 1\ntable\ncapacity 5\ndupl", "\"s\" line 2: the table block is not closed by \"end\"" },
			{ "only the first line", "quellon session 1\n", "\"s\" line 2: expected \"table\", the table in use at the start" },
			{ "empty", "", "\"s\" line 1: empty file" },
		};
		// The tolerant reading forgives an end that was cut off and nothing more. An unknown key
		// with a further line behind it is no cut, and without a whole start table there is
		// nothing that a replay could begin with.
		for (const auto& fault : faults)
		{
			SCOPED_TRACE(fault.name);
			EXPECT_EQ(SessionReader::Parse(fault.text, "s", session, message, &note), ResultCodes::InvalidFile);
			EXPECT_EQ(message, fault.error);
			EXPECT_TRUE(session.events.empty());
			TakeLogLines();
		}
	}

	TEST_F(Session, RuleLinesReachTheSinkWholeWhereTheLogCutsThem)
	{
		// 40 presses waiting in an attack: the history's line is 527 characters, past the log's 512
		std::string text = std::string("quellon session 1\n") + Table + "0 key 2\n";
		for (int i = 0; i < 40; ++i)
		{
			text += "0 key J\n";
		}
		// All events and the end are at step 0, so no step is taken and no press can expire before
		// Enter lists them.
		text += "0 key Enter\nsteps 0\n";
		ASSERT_TRUE(SessionReader::Parse(text, "s", session, message).IsSuccess()) << message;
		struct cLines final : iRuleLineSink
		{
			// The line arrives as a view, which owns no characters, so a copy is stored to be
			// compared after the replay.
			void OnRuleLine(const std::string_view i_line) override { lines.emplace_back(i_line); }
			std::vector<std::string> lines;
		} sink;
		cRules rules;
		// The sink has to be set before the replay, or the first lines would miss it. It is
		// declared before the rules and so outlives them.
		rules.SetRuleLineSink(&sink);
		ASSERT_TRUE(Replay(session, rules).IsSuccess());
		std::string pressed = "Pressed: LightAttack";
		for (int i = 1; i < 40; ++i)
		{
			pressed += ", LightAttack";
		}
		ASSERT_EQ(pressed.size(), 527u);
		// One line for the mode, one for each of the 40 presses and four for Enter make 45. The
		// last two are the list of presses, at index 43, and the output, at 44.
		ASSERT_EQ(sink.lines.size(), 45u);
		EXPECT_EQ(sink.lines[43], pressed);
		EXPECT_EQ(sink.lines[44], "Output:  LightAttack");
		// The log keeps its own rule for the same line
		const std::vector<std::string> logged = TakeLogLines();
		// One line more than the sink got: the log puts its error line at index 43, which moves
		// the shortened list to 44 and the output to 45.
		ASSERT_EQ(logged.size(), 46u);
		EXPECT_THAT(logged[43], testing::StartsWith("FORMATTING ERROR! "));
		// The cut is measured from the logged line itself, less one character for the tab, so the
		// test doesn't depend on the exact place where the log cuts. The check below makes sure
		// that something was cut at all.
		EXPECT_EQ(logged[44], "\t" + pressed.substr(0, logged[44].size() - 1));
		EXPECT_LT(logged[44].size(), pressed.size());
		// Every other line is the same in both
		EXPECT_EQ(std::vector<std::string>(logged.begin(), logged.begin() + 43), std::vector<std::string>(sink.lines.begin(), sink.lines.begin() + 43));
	}

	TEST_F(Session, FilesThatAreMissingTooLargeOrNoFileAreRefusedBeforeAnythingIsRead)
	{
		std::filesystem::create_directory(directory / "folder");
		// Sparse: 100 MB that take no room on the disk
		ASSERT_TRUE(WriteTextFile(directory / "huge.session", "quellon session 1\n"));
		std::filesystem::resize_file(directory / "huge.session", 100'000'000);
		const struct
		{
			const char* path;
			std::string expected;
		} cases[]{
			{ "missing.session", "\"missing.session\": the file can't be found" },
			{ "folder", "\"folder\": not a regular file" },
			{ "huge.session", "\"huge.session\": file too large (100000000 bytes; at most 16777216)" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.path);
			// The names are relative and are found because the fixture's directory is the working
			// one. These messages name no line, unlike those of the parser, since no text was
			// looked at.
			EXPECT_EQ(SessionReader::Read(testCase.path, session, message), ResultCodes::InvalidFile);
			EXPECT_EQ(message, testCase.expected);
		}
	}

	namespace
	{
		// The rules as the program drives them: keys between steps, recorded as they act
		class RecordedRun : public cInTemporaryDirectory
		{
		protected:
			// The order matters: the base class has to provide the directory before files go into
			// it, the table has to be loaded before the recorder starts, and the recorder writes
			// that table as the beginning of the session.
			void SetUp() override
			{
				cInTemporaryDirectory::SetUp();
				WriteFileBytes(directory / "start.inputbuffer",
					MakeTableBytes(5, false, { { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
				// Windows that only their exact digits give back
				WriteFileBytes(directory / "tuned.inputbuffer",
					MakeTableBytes(6, true, { { "LightAttack", 0.1f, 1 }, { "HeavyAttack", 1.0e-7f, 2 }, { "Dodge", 0.3333333432674408f, 3 }, { "Jump", 3.4e38f, -7 } }));
				ASSERT_TRUE(live.LoadInputTable("start.inputbuffer").IsSuccess());
				ASSERT_TRUE(recorder.Start("run.session", live.GetInputBuffer()).IsSuccess());
			}

			// The step count is the number of steps taken so far, so a key noted at 4 acts after
			// the fourth step and before the fifth. It is recorded before it acts, so the file
			// already has the key if acting on it were to end the program.
			void Key(const eControlKey i_key)
			{
				recorder.Key(live.GetStepCount(), i_key);
				live.Act(i_key);
			}

			// Steps aren't recorded one by one. They show up as the counts in front of later
			// events and in the final line, which is enough because each step has the same fixed
			// period.
			void Steps(const int i_count)
			{
				for (int i = 0; i < i_count; ++i)
				{
					live.StepRules(cRules::StepPeriod);
				}
			}

			// The other way round than for a key: the table must be loaded before it can be
			// recorded, and a refused load must leave no event. The recorder gets the loaded
			// buffer, not the path, so a replay doesn't need the table's file.
			void Reload(const char* i_path)
			{
				if (live.Reload(i_path).IsSuccess())
				{
					recorder.Reload(live.GetStepCount(), live.GetInputBuffer());
				}
			}

			std::string ReadText(const char* i_name)
			{
				return ReadWholeText(directory / i_name);
			}

			cRules live;
			cSessionRecorder recorder;
		};
	}

	TEST_F(RecordedRun, AReplayGivesTheRecordedRunsRuleLinesAndItsTablesBitForBit)
	{
		using enum eControlKey;
		Key(Attacking);
		Key(LightAttack);
		Key(Jump);
		Steps(3);
		Key(Dodge);
		Key(EndOrCut);
		Key(RunMode);
		Key(InTheAir);
		Key(HeavyAttack);
		Key(Jump);
		Steps(20);
		Reload("missing.inputbuffer");
		Reload("tuned.inputbuffer");
		Key(Attacking);
		Key(Jump);
		Key(Jump);
		Steps(2);
		Key(EndOrCut);
		Key(Free);
		Key(LightAttack);
		Steps(30);
		ASSERT_TRUE(recorder.End(live.GetStepCount()).IsSuccess());
		const std::vector<std::string> recorded = TakeLogLines();
		// These two make sure that one reload worked and the other was refused. Without them the
		// comparison below could pass on a run that never changed its table.
		ASSERT_THAT(recorded, testing::Contains(testing::StartsWith("Reloaded the input table: capacity 6, duplicates yes")));
		ASSERT_THAT(recorded, testing::Contains(testing::StartsWith("The input buffer file missing.inputbuffer couldn't be loaded")));

		sSession session;
		std::string message;
		ASSERT_TRUE(SessionReader::Read("run.session", session, message).IsSuccess()) << message;
		// 3 + 20 + 2 + 30 steps are 55. Nine keys come before the reload, which is therefore event
		// 9, at step 3 + 20 = 23; with the six keys after it there are 16 events. The refused
		// reload isn't among them.
		EXPECT_EQ(session.stepCount, 55u);
		ASSERT_EQ(session.events.size(), 16u);
		EXPECT_EQ(session.events[9].stepCount, 23u);
		ASSERT_TRUE(session.events[9].isReload);
		const auto& tuned = session.events[9].table.inputs;
		const float expectedWindows[] = { 0.1f, 1.0e-7f, 0.3333333432674408f, 3.4e38f };
		for (std::size_t i = 0; i < 4; ++i)
		{
			// Compared as bytes, because the promise is the same float and not a near one. A third
			// written as 0.333333 would already read back as another float, and the press it
			// belongs to could expire at another step.
			EXPECT_EQ(std::memcmp(&tuned[i].bufferWindow, &expectedWindows[i], sizeof(float)), 0) << tuned[i].bufferWindow;
		}

		// These rules load no file: both tables reach them through the session.
		cRules replayed;
		ASSERT_TRUE(Replay(session, replayed).IsSuccess());
		// The refused reload was not recorded: its loader line is the only difference
		std::vector<std::string> expected = recorded;
		std::erase_if(expected, [](const std::string& i_line) { return i_line.starts_with("The input buffer file missing.inputbuffer"); });
		const std::vector<std::string> replayedLines = TakeLogLines();
		EXPECT_EQ(replayedLines, expected);
		EXPECT_EQ(replayed.GetStepCount(), 55u);
		// Every line that the rules wrote counts as a rule line
		for (const auto& line : replayedLines)
		{
			EXPECT_TRUE(IsRuleLine(line)) << line;
		}
		// The replay has to end in the same state as the live run, not just print the same lines:
		// with the reloaded capacity and the same presses still in the buffer.
		EXPECT_EQ(replayed.GetInputBuffer().GetBufferCapacity(), 6);
		EXPECT_EQ(replayed.GetInputBuffer().DescribeBufferedPresses(), live.GetInputBuffer().DescribeBufferedPresses());
	}

	TEST_F(RecordedRun, TheFileIsReadableAsItGrowsAndARunThatNeverEndedIsATruncatedSession)
	{
		Key(eControlKey::Attacking);
		Steps(4);
		Key(eControlKey::LightAttack);
		// Nothing closed or ended: what a crash leaves
		EXPECT_EQ(ReadText("run.session"),
			"quellon session 1\ntable\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput HeavyAttack window 1 priority 2\n"
			"input Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend\n0 key 2\n4 key J\n");
		sSession session;
		std::string message;
		EXPECT_EQ(SessionReader::Read("run.session", session, message), ResultCodes::InvalidFile);
		EXPECT_EQ(message, "\"run.session\" line 11: the session ends without its final \"steps\" line (truncated)");

		// The recorder writes the count that it is given. The last key was at step 4, so 9 also
		// stands for five steps in which nothing was pressed, and a replay has to take them too.
		ASSERT_TRUE(recorder.End(9).IsSuccess());
		EXPECT_TRUE(ReadText("run.session").ends_with("4 key J\nsteps 9\n"));
		EXPECT_FALSE(recorder.IsRecording());
		// Nothing more is written after the end
		recorder.Key(10, eControlKey::Jump);
		EXPECT_TRUE(ReadText("run.session").ends_with("steps 9\n"));
	}

	TEST_F(Session, EventsAtTheFinalStepComeAfterTheLastStepAndEventsAtZeroBeforeTheFirst)
	{
		// Live: in the air, the landing after 0.45 s (7 steps) brings the jump out; Enter after the
		// second step cuts the attack short
		const std::string text = std::string("quellon session 1\n") + Table + "0 key T\n0 key 3\n0 key Space\n9 key 1\n9 key J\nsteps 9\n";
		// The two keys at step 9 have the same count as the final line. A replay that stopped as
		// soon as its last step was done would lose them, and with them the last two lines
		// expected below.
		ASSERT_TRUE(SessionReader::Parse(text, "s", session, message).IsSuccess()) << message;
		cRules rules;
		ASSERT_TRUE(Replay(session, rules).IsSuccess());
		// The order shows both ends: the mode is set and the jump buffered before any step, and
		// the landing brings the jump out before the keys at step 9 act. Had those come too early,
		// the mode would be Free before the jump was out.
		EXPECT_THAT(TakeLogLines(),
			ElementsAre("Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)",
				"Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)", "Jump waits for the landing (buffered: Jump)",
				"Output: Jump (the previous action ended)", "Mode: Free. Every press is used right away", "Output: LightAttack (the player is free)"));
		EXPECT_EQ(rules.GetStepCount(), 9u);

		// Rules that have stepped already can't replay: the steps would not line up
		EXPECT_EQ(Replay(session, rules), ResultCodes::Failure);
		EXPECT_THAT(TakeLogLines(), ElementsAre("A session can only be replayed on rules that have taken no step yet (these have taken 9)"));
	}

	TEST_F(RecordedRun, ATableThatTheTextCannotHoldIsRefusedBeforeAnythingIsWritten)
	{
		const float nan = std::numeric_limits<float>::quiet_NaN();
		const float infinity = std::numeric_limits<float>::infinity();
		const struct
		{
			const char* name;
			// The case with the infinite window has a good input in front of the bad one, which
			// shows that the check goes on past the first input and names the one at fault.
			std::vector<sInputSpec> inputs;
			std::string why;
		} cases[]{
			{ "a blank in a name", { { "Light Attack", 1.0f, 1 } }, "bad input name \"Light Attack\": a name has no control bytes, blanks or \"#\"" },
			{ "a # in a name", { { "Jump#2", 1.0f, 1 } }, "bad input name \"Jump#2\": a name has no control bytes, blanks or \"#\"" },
			{ "an escape in a name", { { "Jump\x1b[2J", 1.0f, 1 } }, "bad input name \"Jump\\x1b[2J\": a name has no control bytes, blanks or \"#\"" },
			{ "a NaN window", { { "Jump", nan, 1 } }, "the window of Jump is no finite number of seconds, 0 or more" },
			{ "an infinite window", { { "Dodge", 0.5f, 1 }, { "Jump", infinity, 1 } }, "the window of Jump is no finite number of seconds, 0 or more" },
		};
		Key(eControlKey::Attacking);
		TakeLogLines();
		// The header, the table and the one key. Whatever the recorder refuses later, the file has
		// to stay exactly like this.
		const std::string before = ReadText("run.session");
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// The binary loader takes them all
			WriteFileBytes(directory / "odd.inputbuffer", MakeTableBytes(5, false, testCase.inputs));
			cInputBuffer odd;
			ASSERT_TRUE(odd.Load("odd.inputbuffer").IsSuccess());
			std::string why;
			// The check can be asked on its own and gives just the reason. Start puts the file's
			// name in front of the same reason, so the two can't disagree.
			EXPECT_FALSE(cSessionRecorder::CanHold(odd, why));
			EXPECT_EQ(why, testCase.why);

			// A recording can't start on it: no file is made
			cSessionRecorder other;
			EXPECT_EQ(other.Start("other.session", odd), ResultCodes::Failure);
			EXPECT_FALSE(std::filesystem::exists(directory / "other.session"));
			EXPECT_THAT(TakeLogLines(), ElementsAre("The session file other.session can't hold the input table in its text form: " + testCase.why));
		}

		// The last guard of a recording that was handed one anyway: its file ends at its last whole event
		cInputBuffer spaced;
		WriteFileBytes(directory / "spaced.inputbuffer", MakeTableBytes(5, false, { { "Light Attack", 1.0f, 1 } }));
		ASSERT_TRUE(spaced.Load("spaced.inputbuffer").IsSuccess());
		// The refusal comes before the event's first byte is written. A line "3 reload" without
		// its table would leave the file with an event that can't be read.
		recorder.Reload(3, spaced);
		EXPECT_FALSE(recorder.IsRecording());
		EXPECT_THAT(TakeLogLines(), ElementsAre("The session file run.session can't hold the input table in its text form: bad input name \"Light Attack\": "
												"a name has no control bytes, blanks or \"#\"; the rest of the session isn't recorded"));
		// End reports the failure and adds no "steps" line. With one, the file would pass for a
		// whole session although the rest of the run is missing.
		EXPECT_EQ(recorder.End(3), ResultCodes::Failure);
		EXPECT_EQ(ReadText("run.session"), before);
		sSession session;
		std::string message, stopNote;
		// The stopped recording reads like any cut-off session: with a place for the note it is
		// accepted, and the key from before the refusal is its one event.
		ASSERT_TRUE(SessionReader::Read("run.session", session, message, &stopNote).IsSuccess()) << message;
		EXPECT_EQ(session.events.size(), 1u);
	}

	TEST(RuleLines, TheRestOfTheLogIsNoRuleLine)
	{
		// Several of these come close to a rule line. "Mode" lacks the colon, and "Cleared twice"
		// begins with a whole rule line, so "Cleared" has to match the full line and not just its
		// beginning.
		for (const char* line : { "Teapot plays: Jump", "Opened log file", "Closing log file",
				 "Pelko's QUELLON Game was initialized. 1 / 2 / 3 picks Free / Attacking / In the air; J K L Space are pressed; Enter ends the attack or lands",
				 "There is no input named \"Jump\" in the input buffer", "The input buffer file x couldn't be loaded: gone", "Mode", "Cleared twice", "" })
		{
			EXPECT_FALSE(IsRuleLine(line)) << line;
		}
		for (const char* line : { "Cleared", "Output:  nothing", "Jump waits for the landing (buffered: Jump)", "Mode: Free. Every press is used right away" })
		{
			EXPECT_TRUE(IsRuleLine(line)) << line;
		}
	}
}

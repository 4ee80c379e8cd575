// quellon-inputbuffer: the shipped file is exactly what its source builds, and the tool reports as the game does

#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionRecorder.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/Rules/ePressFate.h"
#include "tests/Game/GameTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quellon::GameTests
{
	namespace
	{
		using testing::HasSubstr;

		const std::filesystem::path s_sourceDirectory = QUELLON_SOURCE_DIR;
		// Objects at namespace scope in one file are initialised in the order they are defined, so
		// s_sourceDirectory has to stay above every path built from it: the two here, and the
		// sessions and their folder further down. Moved below them, it would still be an empty
		// path when they are made.
		const std::filesystem::path s_shippedFile = s_sourceDirectory / "data/InputBuffers/combat.inputbuffer";
		const std::filesystem::path s_shippedSource = s_sourceDirectory / "data/InputBuffers/combat.inputbuffer.txt";
		// The tool as the shell starts it: through the build's launcher (qemu-i386 in the 32-bit build)
		constexpr const char* s_toolCommand = QUELLON_TEST_LAUNCHER "'" QUELLON_INPUTBUFFER_TOOL "'";

		// The fixture runs the built tool as a separate process through a shell and hands its exit
		// code and text back to the test. The tool works in directory/work, while the captured
		// output, errors and status lie one level up in directory, so a test that lists the work
		// folder sees no capture files there. Work names a file inside that folder, and Quoted
		// makes a path into one shell word.
		class InputBufferCommand : public cInTemporaryDirectory
		{
		protected:
			// Runs the tool in the work folder; its exit code, and its output in o_output (with its
			// errors, unless they are asked for on their own)
			int Run(const std::string& i_arguments, std::string& o_output, std::string* o_errors = nullptr)
			{
				std::filesystem::create_directories(directory / "work");
				// i_arguments goes into the command line as it is, so one string can carry several
				// words, options and the caller's own quotes; a path in it has to come through
				// Quoted. The cd comes first, so "../" leads from the work folder to directory.
				// "2>&1" has to follow the redirection of standard output, or the errors would go
				// where standard output pointed before.
				const std::string command = "cd " + Quoted(directory / "work") + " && " + s_toolCommand + " " + i_arguments
					+ " > ../tool-output.txt " + (o_errors != nullptr ? "2> ../tool-errors.txt" : "2>&1");
				// system waits for the command to end, so the capture files are complete when they
				// are read below. An exit code of 2 comes back as the status 0x0200, and shifting
				// it by 8 bits gives the 2 that the tests compare.
				const int status = std::system(command.c_str());
				o_output = ReadWholeText(directory / "tool-output.txt");
				if (o_errors != nullptr)
				{
					*o_errors = ReadWholeText(directory / "tool-errors.txt");
				}
				// The shell's wait status: the exit code sits in the second byte
				return (status == -1) ? -1 : ((status >> 8) & 0xFF);
			}
			// As Run, with i_before in front of the tool (a setting of its environment, a limit, a
			// pipe into it) and its standard output going to i_output, a shell word; its errors in
			// o_errors, through a pipe, so that a limit on the tool's files never cuts them
			int RunWith(const std::string& i_before, const std::string& i_arguments, const std::string& i_output, std::string& o_errors)
			{
				std::filesystem::create_directories(directory / "work");
				// A test may call this several times. With the old status file gone, a run that
				// never gets as far as writing its status gives -1 and not the exit code of the
				// run before.
				std::filesystem::remove(directory / "tool-status.txt");
				// A pipeline's own status is that of its last command, here cat, so the tool's is
				// saved with "echo $?" before the braces close. i_before stands directly in front
				// of the tool: "prlimit --fsize=16 --" binds the tool but neither echo nor cat,
				// and "cat file |" makes the tool the last command of an inner pipe, whose status
				// is then the tool's.
				const std::string command = "cd " + Quoted(directory / "work") + " && { " + i_before + " " + s_toolCommand + " " + i_arguments + " > " + i_output
					+ "; echo $? > ../tool-status.txt; } 2>&1 | cat > ../tool-errors.txt";
				const int status = std::system(command.c_str());
				o_errors = ReadWholeText(directory / "tool-errors.txt");
				const std::string exitCode = ReadWholeText(directory / "tool-status.txt");
				// A status other than 0 means that the cd or cat failed, and an empty text that no
				// exit code was written; both give -1, which no test expects. stoi stops at the
				// line end that echo adds, so "1\n" gives 1.
				return (status != 0 || exitCode.empty()) ? -1 : std::stoi(exitCode);
			}
			// A file in the tool's working folder
			std::filesystem::path Work(const char* i_name) const { return directory / "work" / i_name; }

			// A file system of two pages at i_folder, mounted for one test when it may be (as root):
			// every other way to fill a disk would take the machine's own. Unmounted when it goes.
			class cSmallFileSystem
			{
			public:
				// The constructor does not throw when the mount is refused. It keeps the reason,
				// and the test asks IsMounted and skips itself with GetError, so a run by an
				// ordinary user reports a skipped test and not a failed one.
				cSmallFileSystem(const std::filesystem::path& i_folder, const std::filesystem::path& i_errors)
					: m_folder(i_folder)
				{
					std::filesystem::create_directories(i_folder);
					const std::string mount = "mount -t tmpfs -o size=8k,mode=0777 quellon-test-tmpfs " + Quoted(i_folder) + " 2> " + Quoted(i_errors);
					// Zero alone counts as mounted: system gives -1 if no shell could be started
					// and a non-zero status if mount refuses.
					m_isMounted = std::system(mount.c_str()) == 0;
					if (!m_isMounted)
					{
						m_error = "No small file system could be mounted (this needs root): " + ReadWholeText(i_errors);
					}
				}
				~cSmallFileSystem()
				{
					// Without this check a refused mount would be followed by an umount of a plain
					// folder. The object is a local of the test body, so it goes before the
					// fixture does. Whatever holds a file open inside the folder has to be
					// declared after it: locals are destroyed in reverse order, and a file system
					// with an open file is busy and can't be unmounted.
					if (m_isMounted)
					{
						static_cast<void>(std::system(("umount " + Quoted(m_folder)).c_str()));
					}
				}
				// Two objects for one mount would unmount the folder twice.
				cSmallFileSystem(const cSmallFileSystem&) = delete;
				cSmallFileSystem& operator=(const cSmallFileSystem&) = delete;

				bool IsMounted() const { return m_isMounted; }
				const std::string& GetError() const { return m_error; }

			private:
				std::filesystem::path m_folder;
				bool m_isMounted = false;
				std::string m_error;
			};

			// GCC 12 at -O3 warns of an overlapping memcpy inside std::string's operator+ here, which
			// cannot happen: a false positive of -Wrestrict (GCC bugs 105329 and 105651)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
			// Between single quotes a shell takes each character as it stands, so blanks, "&",
			// "<", double quotes and "$" in a path need nothing more. A single quote in the path
			// would end the quoting early, so the paths given here must not contain one.
			static std::string Quoted(const std::filesystem::path& i_path) { return "'" + i_path.string() + "'"; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
		};
	}

	// Ties the two shipped files together: the binary must be byte for byte what write makes of
	// the text beside it. Whoever edits the source has to rebuild the binary in the same change,
	// and whoever changes the values of the table has to change the texts expected here as well.
	TEST_F(InputBufferCommand, TheShippedFileIsWhatItsSourceBuildsAndChecksClean)
	{
		std::string output;
		ASSERT_EQ(Run("write " + Quoted(s_shippedSource) + " rebuilt.inputbuffer", output), 0) << output;
		const auto rebuilt = ReadFileBytes(Work("rebuilt.inputbuffer"));
		// Two empty byte lists would compare equal, so the rebuilt file has to hold something
		// before the comparison below can show anything.
		EXPECT_FALSE(rebuilt.empty());
		EXPECT_EQ(rebuilt, ReadFileBytes(s_shippedFile)) << "data/InputBuffers/combat.inputbuffer is stale: rebuild it with quellon-inputbuffer write";

		EXPECT_EQ(Run("check " + Quoted(s_shippedFile), output), 0);
		EXPECT_EQ(output, s_shippedFile.string() + " is a valid input buffer file with 4 inputs\n");

		EXPECT_EQ(Run("print rebuilt.inputbuffer", output), 0);
		EXPECT_THAT(output, HasSubstr("capacity 5\nduplicates no\n"));
		// The widths of the columns are left open by " +", but the four rows have to follow one
		// another in index order and, with the "$", be the last thing printed. The dots are
		// escaped, or "0.8" would also match any other character between the 0 and the 8.
		EXPECT_THAT(output, testing::ContainsRegex("\n0 +LightAttack +0\\.8 +1\n1 +HeavyAttack +1 +2\n2 +Dodge +0\\.5 +3\n3 +Jump +1\\.5 +0\n$"));
	}

	// Keeps apart the two ways to fail: 1 when a file can't be used, with the loader's sentence,
	// and 2 when the command line itself makes no sense, with the usage.
	TEST_F(InputBufferCommand, CheckAndPrintFailWithTheGamesOwnMessages)
	{
		WriteFileBytes(Work("short.inputbuffer"), { 1, 2, 3 });
		std::string output;
		EXPECT_EQ(Run("check short.inputbuffer", output), 1);
		EXPECT_EQ(output, "The input buffer file short.inputbuffer is only 3 bytes, which is too small to be an input buffer\n");
		EXPECT_EQ(Run("print short.inputbuffer", output), 1);
		EXPECT_EQ(output, "The input buffer file short.inputbuffer is only 3 bytes, which is too small to be an input buffer\n");

		EXPECT_EQ(Run("check missing.inputbuffer", output), 1);
		// The start alone is compared here, and the reason that follows the colon is left open.
		EXPECT_THAT(output, testing::StartsWith("The input buffer file missing.inputbuffer couldn't be loaded: "));
		// The loader's messages are the tool's own: a quellon.log where the tool runs is left alone
		EXPECT_FALSE(std::filesystem::exists(Work("quellon.log")));

		EXPECT_EQ(Run("frobnicate x", output), 2);
		EXPECT_THAT(output, HasSubstr("usage:"));

		// Looked at before a byte is read: a pipe would wait for a writer, a huge file cost its size
		ASSERT_EQ(std::system(("mkfifo " + Quoted(Work("pipe.inputbuffer"))).c_str()), 0);
		WriteFileBytes(Work("huge.inputbuffer"), { 1, 2, 3 });
		// The file holds three bytes and is then stretched without writing the rest, so it takes
		// hardly any room on the disk. Its size, 2147483648, is 2 to the power of 31, one more
		// than a signed 32-bit number can hold, and the message has to give it unharmed in the
		// 32-bit build too.
		std::filesystem::resize_file(Work("huge.inputbuffer"), 2'147'483'648u);
		EXPECT_EQ(Run("check pipe.inputbuffer", output), 1);
		EXPECT_EQ(output, "The input buffer file pipe.inputbuffer couldn't be loaded: it is not a regular file\n");
		EXPECT_EQ(Run("check huge.inputbuffer", output), 1);
		EXPECT_EQ(output, "The input buffer file huge.inputbuffer couldn't be loaded: it is 2147483648 bytes, more than any input buffer file needs (at most 262144)\n");
		std::string errors;
		// A table named with --table passes the same look at the file as one given to check. Were
		// the pipe opened for reading, this line would hang, since nothing ever writes to it.
		EXPECT_EQ(Run("replay " + Quoted(s_sourceDirectory / "tests/Game/Sessions/shipped-table.session") + " --table pipe.inputbuffer", output, &errors), 1);
		EXPECT_EQ(errors, "The input buffer file pipe.inputbuffer couldn't be loaded: it is not a regular file\n");
	}

	// Takes the outermost values that the source format allows (capacity 255, window 0, priorities
	// -32768 and 32767) through write and back in through cInputBuffer, the class the rules use,
	// so a field that is too narrow or read with the wrong sign shows up here.
	TEST_F(InputBufferCommand, WrittenFilesLoadWithTheirValues)
	{
		std::filesystem::create_directories(directory / "work");
		ASSERT_TRUE(WriteTextFile(Work("source.txt"), "# a comment\n\ncapacity 255\nduplicates yes   # trailing comment\n"
			"input A window 0 priority -32768\ninput Bee window 1.25 priority 32767\n"));
		std::string output;
		ASSERT_EQ(Run("write source.txt out.inputbuffer", output), 0) << output;
		cInputBuffer table;
		ASSERT_TRUE(table.Load(Work("out.inputbuffer").c_str()).IsSuccess());
		EXPECT_EQ(table.GetBufferCapacity(), 255);
		EXPECT_TRUE(table.AreDuplicatesAllowed());
		ASSERT_EQ(table.GetInputCount(), 2u);
		EXPECT_STREQ(table.GetInputName(0), "A");
		EXPECT_STREQ(table.GetInputName(1), "Bee");
		EXPECT_EQ(table.GetInputDefinition(0).priority, -32768);
		// 1.25 has an exact binary form, so comparing the float for equality needs no tolerance. A
		// window such as 0.8 would be equal only to the same rounding of it.
		EXPECT_EQ(table.GetInputDefinition(1).bufferWindow, 1.25f);
		EXPECT_EQ(table.GetInputDefinition(1).priority, 32767);
	}

	// Calls the parser directly, without the tool, so a case costs no process and the message is
	// seen without the tool's own words around it.
	TEST_F(InputBufferCommand, ASourceThatCannotMakeAValidFileIsRefusedWithItsLine)
	{
		const std::string inputs = "input A window 1 priority 0\n";
		// The line numbers in the messages count from 1 over all lines of the source. What is
		// missing altogether shows only at the end, so those messages carry no line. The case with
		// a zero byte in its name passes its length, 30, since a string made from the bare literal
		// would stop at that byte and test another text.
		const struct
		{
			std::string text, expectedMessage;
		} cases[]{
			{ "capacity 0\nduplicates no\n" + inputs, "line 1: expected \"capacity <1 to 255>\"" },
			{ "capacity 256\nduplicates no\n" + inputs, "line 1: expected \"capacity <1 to 255>\"" },
			{ "capacity 5\nduplicates maybe\n" + inputs, "line 2: expected \"duplicates yes\" or \"duplicates no\"" },
			{ "capacity 5\nduplicates no\ninput A window -1 priority 0\n", "line 3: expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"" },
			{ "capacity 5\nduplicates no\ninput A window 1 priority 32768\n", "line 3: expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"" },
			{ "capacity 5\nduplicates no\ninput A window nan priority 0\n", "line 3: expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"" },
			{ "capacity 5\ncapacity 6\n", "line 2: the capacity is given twice" },
			{ "capacity 5\nduplicates no\nslots 3\n", "line 3: unknown statement \"slots\"" },
			{ "capacity 5\nduplicates no\ninput A window 1 priority 0\ninput Ju\x1b]0;x\x07mp window 1 priority 0\n",
				"line 4: bad input name \"Ju\\x1b]0;x\\x07mp\": a name has no control bytes, blanks or \"#\"" },
			{ "capacity 5\nduplicates no\n" + std::string("input A\0B window 1 priority 0\n", 30), "line 3: bad input name \"A\\x00B\": a name has no control bytes, blanks or \"#\"" },
			{ "capacity 5\nduplicates no\ninput A\x7f window 1 priority 0\n", "line 3: bad input name \"A\\x7f\": a name has no control bytes, blanks or \"#\"" },
			{ "capacity 5\nduplicates no\ninput Light Attack window 1 priority 0\n",
				"line 3: expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"" },
			{ "capacity 5\nduplicates no\n", "the source needs a capacity, a duplicates line and at least one input" },
			{ "duplicates no\n" + inputs, "the source needs a capacity, a duplicates line and at least one input" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.text);
			InputTableSource::sSource source;
			std::string message;
			EXPECT_FALSE(quellon::InputTableSource::ParseSource(testCase.text, source, message));
			EXPECT_EQ(message, testCase.expectedMessage);
		}

		// 255 inputs fit (index 255 means no input); a 256th does not
		std::string many = "capacity 5\nduplicates no\n";
		for (int i = 0; i < 255; ++i)
		{
			many += "input I" + std::to_string(i) + " window 1 priority 0\n";
		}
		InputTableSource::sSource source;
		std::string message;
		EXPECT_TRUE(quellon::InputTableSource::ParseSource(many, source, message)) << message;
		many += "input Extra window 1 priority 0\n";
		EXPECT_FALSE(quellon::InputTableSource::ParseSource(many, source, message));
		EXPECT_EQ(message, "line 258: a file holds at most 255 inputs");
	}

	namespace
	{
		const std::filesystem::path s_handWrittenSession = s_sourceDirectory / "tests/Game/Sessions/shipped-table.session";
		const std::filesystem::path s_handWrittenTranscript = s_sourceDirectory / "tests/Game/Sessions/shipped-table.transcript";

		// Adds nothing to its base. googletest names a suite after its fixture class, so the
		// replay tests are listed and filtered under a name of their own.
		class ReplayCommand : public InputBufferCommand
		{
		};
	}

	TEST_F(ReplayCommand, TheHandWrittenSessionOfTheShippedTableGivesItsTranscript)
	{
		std::string output, errors;
		ASSERT_EQ(Run("replay " + Quoted(s_handWrittenSession), output, &errors), 0) << errors;
		EXPECT_EQ(output, ReadWholeText(s_handWrittenTranscript));
		EXPECT_EQ(errors, "");
		EXPECT_FALSE(std::filesystem::exists(Work("quellon.log")));

		// Its start table is the shipped one
		const std::string text = ReadWholeText(s_handWrittenSession);
		// The 7 is the length of "\ntable\n", so the text begins with the table's first statement;
		// the next line cuts it before "end". What is left has the syntax of a table source and
		// can go through the same parser as the shipped one. The line end in front of "table"
		// keeps the word from matching inside a longer line.
		std::string table = text.substr(text.find("\ntable\n") + 7);
		table = table.substr(0, table.find("end\n"));
		InputTableSource::sSource fromSession, shipped;
		std::string message;
		ASSERT_TRUE(InputTableSource::ParseSource(table, fromSession, message)) << message;
		ASSERT_TRUE(InputTableSource::ParseSource(ReadWholeText(s_shippedSource), shipped, message)) << message;
		// The parsed values are compared and not the texts, so comments and spacing may differ
		// between the session and the shipped source.
		EXPECT_EQ(fromSession, shipped);

		EXPECT_EQ(Run("replay " + Quoted(s_handWrittenSession) + " --expect " + Quoted(s_handWrittenTranscript), output, &errors), 0);
		EXPECT_EQ(output, "The transcript matches " + s_handWrittenTranscript.string() + " (50 lines)\n");
		// The same call with the option in front of the session: options and file names may come
		// in either order.
		EXPECT_EQ(Run("replay --expect " + Quoted(s_handWrittenTranscript) + " " + Quoted(s_handWrittenSession), output, &errors), 0) << errors;
	}

	TEST_F(ReplayCommand, ATranscriptThatDiffersFailsWithItsFirstDifferingLine)
	{
		std::vector<std::string> lines;
		{
			std::istringstream text(ReadWholeText(s_handWrittenTranscript));
			for (std::string line; std::getline(text, line);)
			{
				lines.push_back(line);
			}
		}
		// The line numbers in the expected texts below (7, 50 and 51) rest on this length. A
		// transcript that grows or shrinks stops the test here with a plain count and not with a
		// row of confusing differences.
		ASSERT_EQ(lines.size(), 50u);
		std::filesystem::create_directories(directory / "work");
		const auto join = [](const std::vector<std::string>& i_lines, const char* i_end) {
			std::string text;
			for (const auto& line : i_lines)
			{
				text += line + i_end;
			}
			return text;
		};
		std::vector<std::string> changed = lines;
		changed[6] = "Output: Jump (a dodge cuts the attack short)";
		changed[30] = "Cleared again";
		const std::vector<std::string> shorter(lines.begin(), lines.end() - 1);
		std::vector<std::string> longer = lines;
		longer.push_back("Cleared");
		const struct
		{
			// The first letter of the name is part of the test: a capital marks a case that has to
			// match with exit code 0, a small letter one that differs with 1. A new case needs its
			// name written accordingly.
			const char* name;
			std::string text;
			std::string output;
		} cases[]{
			{ "two changed lines", join(changed, "\n"),
				"The transcript differs from expected.txt at line 7:\n  expected: Output: Jump (a dodge cuts the attack short)\n"
				"  actual:   Output: Dodge (a dodge cuts the attack short)\n" },
			{ "one line fewer", join(shorter, "\n"),
				"The transcript differs from expected.txt at line 50:\n  expected: (the transcript has ended)\n"
				"  actual:   The action ended and the buffer is empty, so the player is free\n" },
			{ "one line more", join(longer, "\n"),
				"The transcript differs from expected.txt at line 51:\n  expected: Cleared\n  actual:   (the transcript has ended)\n" },
			{ "CR LF line ends match", join(lines, "\r\n"), "The transcript matches expected.txt (50 lines)\n" },
			// An editor's habit: blank lines after the last
			{ "Blank lines at the end match", join(lines, "\n") + "\n \t\n", "The transcript matches expected.txt (50 lines)\n" },
			{ "a blank line before the end", join(shorter, "\n") + "\n" + lines.back() + "\n",
				"The transcript differs from expected.txt at line 50:\n  expected: \n"
				"  actual:   The action ended and the buffer is empty, so the player is free\n" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			ASSERT_TRUE(WriteTextFile(Work("expected.txt"), testCase.text));
			std::string output, errors;
			EXPECT_EQ(Run("replay " + Quoted(s_handWrittenSession) + " --expect expected.txt", output, &errors), std::isupper(testCase.name[0]) ? 0 : 1);
			EXPECT_EQ(output, testCase.output);
			// A difference is a result and not an error: it goes to standard output, and standard
			// error stays empty. A session that can't be played has it the other way round.
			EXPECT_EQ(errors, "");
		}
	}

	// An expected line longer than any the replay writes differs at once: an endless one (/dev/zero,
	// a pipe that never sends a line end) never holds the comparison, at the first line or past the
	// replay's last. The timeout only turns a hang into a failure.
	TEST_F(ReplayCommand, AnEndlessExpectedLineIsADifferenceAtOnce)
	{
		std::filesystem::create_directories(directory / "work");
		const std::string session = Quoted(s_handWrittenSession);
		const struct
		{
			const char* name;
			std::string before, expect;
			const char* start;
		} cases[]{
			{ "/dev/zero", "", "/dev/zero", "The transcript differs from /dev/zero at line 1:\n  expected: " },
			{ "a pipe without line ends", "tr '\\0' a < /dev/zero |", "/dev/stdin", "The transcript differs from /dev/stdin at line 1:\n  expected: aaaa" },
			{ "past the replay's last line", "cat " + Quoted(s_handWrittenTranscript) + " /dev/zero |", "/dev/stdin",
				"The transcript differs from /dev/stdin at line 51:\n  expected: " },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			std::string errors;
			// timeout gives 124 when it has to stop a command, so a tool that hangs fails this
			// comparison with 1.
			EXPECT_EQ(RunWith(testCase.before + " timeout 120", "replay " + session + " --expect " + testCase.expect, "../tool-output.txt", errors), 1);
			const std::string output = ReadWholeText(directory / "tool-output.txt");
			EXPECT_THAT(output, testing::StartsWith(testCase.start));
			// Its bytes as they came (NULs from /dev/zero), cut short
			EXPECT_THAT(output, HasSubstr("... (more than "));
			EXPECT_EQ(errors, "");
		}
	}

	TEST_F(ReplayCommand, ABadSessionGivesOneClearErrorAndRunsNothing)
	{
		const std::string start = ReadWholeText(s_handWrittenSession).substr(0, ReadWholeText(s_handWrittenSession).find("\nend\n") + 5);
		std::filesystem::create_directories(directory / "work");
		const struct
		{
			const char* name;
			std::string text;
			std::string error;
		} cases[]{
			{ "unknown key name", start + "0 key 2\n1 key Q\nsteps 3\n", "\"s.session\" line 13: unknown key \"Q\"" },
			{ "steps backwards", start + "5 key 2\n4 key J\nsteps 9\n", "\"s.session\" line 13: steps go backwards (4 after 5)" },
			{ "truncated", start + "0 key 2\n1 key J\n", "\"s.session\" line 13: the session ends without its final \"steps\" line (truncated)" },
			{ "empty", "", "\"s.session\" line 1: empty file" },
			{ "unknown version", "quellon session 7\n" + start.substr(start.find('\n') + 1) + "steps 1\n", "\"s.session\" line 1: unknown version \"7\" (version 1 is known)" },
			{ "a line of a megabyte", start + "0 key 2\n" + std::string(1 << 20, 'x') + "\nsteps 3\n",
				"\"s.session\" line 13: line too long (1048576 bytes; at most 4096)" },
			{ "a step count that wraps in 64 bits", start + "18446744073709551716 key J\nsteps 200\n",
				"\"s.session\" line 12: bad number \"18446744073709551716\" (a step count from 0 to 100000000)" },
			{ "a signed step count", start + "-5 key J\nsteps 200\n", "\"s.session\" line 12: bad number \"-5\" (a step count from 0 to 100000000)" },
			{ "a step count with a plus", start + "+5 key J\nsteps 200\n", "\"s.session\" line 12: bad number \"+5\" (a step count from 0 to 100000000)" },
			{ "a hexadecimal step count", start + "0x5 key J\nsteps 200\n", "\"s.session\" line 12: bad number \"0x5\" (a step count from 0 to 100000000)" },
			{ "a reload at no number", start + "5s reload\nsteps 200\n", "\"s.session\" line 12: bad number \"5s\" (a step count from 0 to 100000000)" },
			{ "only the first line", "quellon session 1 \n", "\"s.session\" line 2: expected \"table\", the table in use at the start" },
			{ "an infinite window in a reload", start + "3 reload\ncapacity 5\nduplicates no\ninput Jump window inf priority 0\nend\nsteps 3\n",
				"\"s.session\" line 15: expected \"input <Name> window <seconds, 0 or more> priority <-32768 to 32767>\"" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			ASSERT_TRUE(WriteTextFile(Work("s.session"), testCase.text));
			std::string output, errors;
			EXPECT_EQ(Run("replay s.session", output, &errors), 1);
			EXPECT_EQ(errors, testCase.error + "\n");
			EXPECT_EQ(output, "");
			EXPECT_EQ(Run("replay s.session --expect " + Quoted(s_handWrittenTranscript), output, &errors), 1);
			EXPECT_EQ(errors, testCase.error + "\n");
			EXPECT_EQ(output, "");
		}

		// 100 MB, sparse: refused by its size before it is read
		ASSERT_TRUE(WriteTextFile(Work("huge.session"), start));
		// 100 shifted by 20 bits is 104857600 bytes, about six times the 16777216 that are
		// allowed. Stretching the file costs no disk space, and the valid start in it means that
		// its size is the first thing wrong with it.
		std::filesystem::resize_file(Work("huge.session"), 100u << 20);
		std::string output, errors;
		EXPECT_EQ(Run("replay huge.session", output, &errors), 1);
		EXPECT_EQ(errors, "\"huge.session\": file too large (104857600 bytes; at most 16777216)\n");
		EXPECT_EQ(output, "");
		EXPECT_EQ(Run("replay missing.session", output, &errors), 1);
		EXPECT_EQ(errors, "\"missing.session\": the file can't be found\n");
		// An option without its value is a mistake in the command line, so it gives 2, whatever
		// the session holds.
		EXPECT_EQ(Run("replay s.session --expect", output, &errors), 2);
		EXPECT_FALSE(std::filesystem::exists(Work("quellon.log")));
	}

	// The output is replaced whole: a link in its place (the launcher's link into an installation)
	// becomes a file of its own, and a write that fails in the middle (here past the file size
	// limit, so exactly in the middle of the table's bytes) says so and leaves the old file as it was
	TEST_F(InputBufferCommand, WriteReplacesItsOutputWholeAndNeverThroughALink)
	{
		std::filesystem::create_directories(directory / "work");
		ASSERT_TRUE(WriteTextFile(Work("source.txt"), "capacity 3\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput Dodge window 0.5 priority 3\n"));
		// 100 equal bytes are no valid table, so the old content can't be mistaken for anything
		// that write makes.
		const std::vector<std::uint8_t> old(100, 0xAB);
		ASSERT_TRUE(WriteFileBytes(directory / "installed.inputbuffer", old));
		const struct
		{
			const char* name;
			bool isLink;
		} cases[]{ { "over a file", false }, { "over a link", true } };
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// Removing a link takes away the link and leaves what it points to, so
			// installed.inputbuffer is still there for the second case. In the first case there is
			// nothing to remove, which is no error.
			std::filesystem::remove(Work("table"));
			if (testCase.isLink)
			{
				std::filesystem::create_symlink(directory / "installed.inputbuffer", Work("table"));
			}
			else
			{
				ASSERT_TRUE(WriteFileBytes(Work("table"), old));
			}

			std::string output, errors;
			// Linux sends SIGXFSZ to a process that writes past its file size limit, and by
			// default that ends the process. Exit code 1 with the "File too large" sentence is
			// possible only if the tool outlives the signal and reports the failed write itself.
			EXPECT_EQ(RunWith("prlimit --fsize=16 --", "write source.txt table", "../tool-output.txt", errors), 1);
			EXPECT_THAT(errors, testing::StartsWith("The file table couldn't be written: "));
			EXPECT_THAT(errors, HasSubstr("File too large"));
			EXPECT_EQ(std::filesystem::is_symlink(Work("table")), testCase.isLink);
			// For the link this reads through it, so the same line checks the old file in one case
			// and the installed table in the other.
			EXPECT_EQ(ReadFileBytes(Work("table")), old);
			// Nothing of the failed write is left beside it
			for (const auto& entry : std::filesystem::directory_iterator(directory / "work"))
			{
				EXPECT_FALSE(entry.path().filename().string().starts_with(".table.")) << entry.path();
			}

			ASSERT_EQ(Run("write source.txt table", output), 0) << output;
			EXPECT_FALSE(std::filesystem::is_symlink(Work("table")));
			cInputBuffer table;
			ASSERT_TRUE(table.Load(Work("table").c_str()).IsSuccess());
			EXPECT_EQ(table.GetBufferCapacity(), 3);
			// After the write that succeeded, the link's former target still has its old bytes:
			// the new table took the place of the link and was not written through it.
			EXPECT_EQ(ReadFileBytes(directory / "installed.inputbuffer"), old);
		}
	}

	// Neither write nor timeline ever puts a file in the place of a device or a FIFO (nor writes into
	// one, which could wait forever for a reader): both are refused, through a link too; and a name
	// as long as the file system allows gets its temporary file from both
	TEST_F(InputBufferCommand, WriteAndTimelineRefuseADeviceOrAFifoAndTakeTheLongestName)
	{
		std::filesystem::create_directories(directory / "work");
		ASSERT_TRUE(WriteTextFile(Work("source.txt"), "capacity 3\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput Dodge window 0.5 priority 3\n"));
		ASSERT_EQ(mkfifo(Work("fifo").c_str(), 0644), 0);
		// The link's target is a relative name, which is looked up from the folder that holds the
		// link, so it leads to the FIFO in the work folder.
		std::filesystem::create_symlink("fifo", Work("fifo-link"));
		// A device of the test's own: a fault would otherwise turn the machine's /dev/null into a file.
		// Only root may make one; a link to /dev/null stands in else.
		const bool isNullADevice = mknod(Work("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
		if (!isNullADevice)
		{
			std::filesystem::create_symlink("/dev/null", Work("null"));
		}
		const std::string session = Quoted(s_handWrittenSession);
		const std::string timeline = "timeline " + session + " ";
		// Both commands that write a file go through the same checks; they differ in the first
		// words of their message. The command strings end in a blank, so the output's name can be
		// appended directly.
		for (const std::string& command : { std::string("write source.txt "), timeline })
		{
			const std::string start = (command == timeline) ? "The picture " : "The file ";
			for (const char* const output : { "fifo", "fifo-link", "null" })
			{
				SCOPED_TRACE(command + output);
				std::string out, errors;
				// Opening a FIFO for writing waits until somebody reads it. Nobody does here, so a
				// tool that opened it would hang, and timeout would turn that into exit code 124.
				EXPECT_EQ(RunWith("timeout 120", command + output, "../tool-output.txt", errors), 1);
				// "fifo-link" is a link in every run, while "null" is one only where the device
				// could not be made. Asking the file system gives the right wording in both
				// situations.
				const bool isLink = std::filesystem::is_symlink(Work(output));
				const std::string reason = std::string("it is not a regular file (") + (isLink ? "a link to " : "") + "a device, a FIFO or a socket)";
				EXPECT_EQ(errors, start + output + " couldn't be written: The file \"" + output + "\" can't be written: " + reason + "\n");
			}
			// 255 bytes is the longest file name that the usual Linux file systems take. A
			// temporary name formed by adding characters to the output's whole name would be too
			// long for both lengths.
			for (const std::size_t length : { 250u, 255u })
			{
				const std::string longName(length, 'n');
				SCOPED_TRACE(command + std::to_string(length));
				// write and timeline use the same two names, so the file of the first command has
				// to go, or the check for a regular file would pass on it when the second command
				// writes nothing.
				std::filesystem::remove(Work(longName.c_str()));
				std::string out, errors;
				EXPECT_EQ(Run(command + longName, out, &errors), 0) << errors;
				EXPECT_EQ(errors, "");
				EXPECT_TRUE(std::filesystem::is_regular_file(Work(longName.c_str())));
			}
		}
		// After all the refusals the three entries are still of the kind they were. A rename over
		// one of them would have left a regular file in its place.
		EXPECT_TRUE(std::filesystem::is_fifo(Work("fifo")));
		EXPECT_TRUE(std::filesystem::is_symlink(Work("fifo-link")));
		EXPECT_TRUE(std::filesystem::is_character_file(Work("null")));
		EXPECT_EQ(std::filesystem::is_symlink(Work("null")), !isNullADevice);
	}

	// What write replaces keeps what cp into it would keep: the table's mode (a read-only one
	// refused for a user who may not write it), a folder or a link to one is never replaced, a name
	// as long as the file system allows still gets its temporary file, and the rename reaches the disk
	TEST_F(InputBufferCommand, WriteKeepsTheTablesModeAndRefusesWhatCpWouldRefuse)
	{
		std::filesystem::create_directories(directory / "work");
		// Reached by the ordinary user below
		std::filesystem::permissions(directory, std::filesystem::perms::all);
		// Everyone may write in the folder, so the system itself would let any user rename a new
		// file over the table, read-only or not. The "Permission denied" expected for the ordinary
		// user can therefore come only from the table's own mode.
		std::filesystem::permissions(directory / "work", std::filesystem::perms::all);
		ASSERT_TRUE(WriteTextFile(Work("source.txt"), "capacity 3\nduplicates no\ninput LightAttack window 0.8 priority 1\ninput Dodge window 0.5 priority 3\n"));
		const std::vector<std::uint8_t> old(100, 0xAB);
		// When the tests run as root, "user" runs the tool as nobody, whom the permissions bind: a copy
		// of it in the test's own folder, since the build may sit in a folder private to root
		const std::string asUser = (geteuid() == 0) ? "setpriv --reuid=65534 --regid=65534 --clear-groups -- " : "";
		const std::filesystem::path toolCopy = directory / "quellon-inputbuffer";
		std::filesystem::copy_file(QUELLON_INPUTBUFFER_TOOL, toolCopy);
		// All permissions without the write bits of group and others is mode 0755: the ordinary
		// user can run the copy but not change it.
		std::filesystem::permissions(toolCopy, std::filesystem::perms::all & ~std::filesystem::perms::group_write & ~std::filesystem::perms::others_write);
		const std::string userToolCommand = std::string(QUELLON_TEST_LAUNCHER) + Quoted(toolCopy);
		// A table that was there keeps its mode whatever the umask is: 0664 under umask 077 stays
		// 0664, where a newly made file would lose the bits of the group and of others. Without a
		// table the umask decides: 0666 without the bits of 027 is 0640. Root may replace a
		// read-only table, and its mode stays 0444.
		const struct
		{
			const char* name;
			// The mode of the table before (0 for nothing there), the umask, who runs the tool
			unsigned mode, umask;
			bool isUser;
			// The exit code; the table's mode after (0: as before, untouched) and the error's ending
			int exitCode;
			unsigned modeAfter;
			const char* error;
		} cases[]{
			{ "private table", 0600, 022, false, 0, 0600, "" },
			{ "read-only table under umask 000, as root", 0444, 0, false, 0, 0444, "" },
			{ "read-only table, as a user", 0444, 0, true, 1, 0, ": Permission denied\n" },
			{ "group-writable table", 0664, 077, true, 0, 0664, "" },
			{ "no table, umask 027", 0, 027, false, 0, 0640, "" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			std::filesystem::remove(Work("table"));
			if (testCase.mode != 0)
			{
				ASSERT_TRUE(WriteFileBytes(Work("table"), old));
				ASSERT_EQ(chmod(Work("table").c_str(), testCase.mode), 0);
				// In the cases of the ordinary user the table belongs to that user, so the
				// read-only case is refused for its missing write bit and not for a foreign owner.
				ASSERT_EQ(chown(Work("table").c_str(), testCase.isUser ? 65534 : geteuid(), testCase.isUser ? 65534 : getegid()), 0);
			}
			char umaskText[8];
			// umask reads its argument as octal, so the number is printed in octal with three
			// digits: 022 becomes "022". The shell sets it before it starts the tool, which
			// inherits it.
			std::snprintf(umaskText, sizeof umaskText, "%03o", testCase.umask);
			const std::string command = "cd " + Quoted(directory / "work") + " && umask " + umaskText + " && " + (testCase.isUser ? asUser + userToolCommand : std::string(s_toolCommand))
				+ " write source.txt table 2> ../tool-errors.txt";
			const int status = std::system(command.c_str());
			EXPECT_EQ((status >> 8) & 0xFF, testCase.exitCode);
			const std::string errors = ReadWholeText(directory / "tool-errors.txt");
			if (testCase.exitCode == 0)
			{
				EXPECT_EQ(errors, "");
				struct stat table = {};
				ASSERT_EQ(stat(Work("table").c_str(), &table), 0);
				// st_mode also carries the kind of file in its upper bits; 07777 keeps the
				// permissions and the three special bits.
				EXPECT_EQ(table.st_mode & 07777, testCase.modeAfter) << std::oct << (table.st_mode & 07777);
				// An equal mode would also be found on a table that was never replaced, so the
				// content has to have changed too.
				EXPECT_NE(ReadFileBytes(Work("table")), old);
			}
			else
			{
				EXPECT_TRUE(errors.starts_with("The file table couldn't be written: ") && errors.ends_with(testCase.error)) << errors;
				EXPECT_EQ(ReadFileBytes(Work("table")), old);
			}
		}

		// A folder, or a link to one, in the output's place stays as it is
		std::filesystem::remove(Work("table"));
		std::filesystem::create_directories(Work("folder"));
		std::filesystem::create_directory_symlink("folder", Work("link"));
		for (const char* const output : { "folder", "link" })
		{
			SCOPED_TRACE(output);
			std::string out, errors;
			EXPECT_EQ(Run(std::string("write source.txt ") + output, out, &errors), 1);
			const std::string what = (std::string(output) == "link") ? "a link to a folder" : "a folder";
			EXPECT_EQ(errors, std::string("The file ") + output + " couldn't be written: The file \"" + output + "\" can't be written: it is " + what + "\n");
			EXPECT_TRUE(std::filesystem::is_directory(Work("folder")));
			EXPECT_TRUE(std::filesystem::is_symlink(Work("link")));
		}
		// cp puts its file inside a folder that is named as its target. Nothing may have been put
		// there, neither a table nor a temporary file.
		EXPECT_TRUE(std::filesystem::is_empty(Work("folder")));

		// Names up to the file system's limit (255 bytes here) still get their temporary file
		for (const std::size_t length : { 240u, 255u })
		{
			const std::string longName(length, 'n');
			std::string out, errors;
			EXPECT_EQ(Run("write source.txt " + longName, out, &errors), 0) << errors;
			EXPECT_EQ(errors, "");
			EXPECT_TRUE(std::filesystem::is_regular_file(Work(longName.c_str()))) << length;
		}

		// The folder is synced after the rename, or a power cut could bring the old table back
		if (std::system("strace -V > /dev/null 2>&1") != 0)
		{
			// The skip leaves the test at this point, so all the checks above have already run on
			// a machine without strace.
			GTEST_SKIP() << "no strace to see the system calls with";
		}
		// LeakSanitizer can't work under ptrace, so a sanitizer build's leak check is off for this run
		const std::string traced = "cd " + Quoted(directory / "work") + " && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq"
			" -e trace=openat,rename,renameat,renameat2,fsync -o ../trace.txt " + s_toolCommand + " write source.txt table";
		// strace passes on the exit code of what it traces, so 0 also means that write succeeded.
		// "-f" follows child processes, which matters when a launcher stands between strace and
		// the tool. The setting for the sanitizer is added to what the environment already has and
		// does not replace it.
		ASSERT_EQ(std::system(traced.c_str()), 0);
		const std::string trace = ReadWholeText(directory / "trace.txt");
		// The first "rename" in the trace, which finds the call under each of the three names that
		// are traced.
		const std::size_t rename = trace.find("rename");
		ASSERT_NE(rename, std::string::npos) << trace;
		// A folder opened after the rename, and its descriptor synced
		std::smatch opened;
		// The match object below keeps iterators into this string, so it needs a name and has to
		// live as long as the match is used. Starting at the rename leaves out folders that were
		// opened or synced before it.
		const std::string afterRename = trace.substr(rename);
		// "[^\n]*" keeps the match within one line of the trace. The group takes the descriptor
		// that the call returned; a failed open ends in "= -1" and does not match, as the group
		// takes digits alone.
		ASSERT_TRUE(std::regex_search(afterRename, opened, std::regex("openat\\([^\\n]*O_DIRECTORY[^\\n]*\\) = ([0-9]+)"))) << trace;
		// Descriptor numbers are used again after a close, so the search for the fsync starts
		// where the folder was opened and not at the start of the trace.
		EXPECT_NE(afterRename.find("fsync(" + opened[1].str() + ")", static_cast<std::size_t>(opened.position(0))), std::string::npos) << trace;
	}

	// Finds its cases by listing the folder, so a new session needs no change here, but it does
	// need a transcript of the same name beside it.
	TEST_F(ReplayCommand, EveryHandWrittenSessionGivesItsTranscriptWithLongLinesWhole)
	{
		std::size_t sessionCount = 0;
		std::size_t longestLine = 0;
		for (const auto& entry : std::filesystem::directory_iterator(s_sourceDirectory / "tests/Game/Sessions"))
		{
			if (entry.path().extension() != ".session")
			{
				continue;
			}
			SCOPED_TRACE(entry.path().filename().string());
			++sessionCount;
			std::filesystem::path transcript = entry.path();
			transcript.replace_extension(".transcript");
			const std::string expected = ReadWholeText(transcript);
			ASSERT_FALSE(expected.empty());
			std::string output, errors;
			ASSERT_EQ(Run("replay " + Quoted(entry.path()), output, &errors), 0) << errors;
			EXPECT_EQ(output, expected);
			EXPECT_EQ(errors, "");
			EXPECT_EQ(Run("replay " + Quoted(entry.path()) + " --expect " + Quoted(transcript), output, &errors), 0) << output;
			std::istringstream lines(expected);
			for (std::string line; std::getline(lines, line);)
			{
				longestLine = std::max(longestLine, line.size());
			}
		}
		// A loop over a folder without sessions would pass without checking anything; the count
		// rules that out.
		EXPECT_GE(sessionCount, 2u);
		// The forty presses' history, which the log can't hold in one line
		EXPECT_GT(longestLine, 511u);
	}

	namespace
	{
		// Nothing that a terminal would act on: no byte below 0x20 but the line end and tab, no 0x7F
		bool IsSafeForATerminal(const std::string& i_text)
		{
			// char may be signed, and then the bytes of a UTF-8 character would be negative and
			// count as smaller than 0x20. The cast makes them 0x80 and above, which this check
			// lets through.
			return std::none_of(i_text.begin(), i_text.end(), [](const char i_byte) {
				const auto byte = static_cast<unsigned char>(i_byte);
				return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
			});
		}
	}

	TEST_F(ReplayCommand, TextFromFilesIsPrintedWithItsControlBytesEscaped)
	{
		const std::string start = ReadWholeText(s_handWrittenSession).substr(0, ReadWholeText(s_handWrittenSession).find("\nend\n") + 5);
		std::filesystem::create_directories(directory / "work");
		// The source format refuses control bytes in a name, so write can't make such a table; its
		// bytes are put together directly, as a file from elsewhere could hold them.
		WriteFileBytes(Work("odd.inputbuffer"), MakeTableBytes(5, false, { { "Jump\x1b]0;owned\x07", 1.0f, 0 }, { std::string("Dodge\x7f\x1b[2J"), 0.5f, 1 } }));
		// The line with 4000 control bytes is 4006 characters long, below the limit of 4096, so it
		// is refused for its key and not for its length. In the printed table the padding counts
		// the escaped text: the first name takes 20 characters and one blank, the second 16 and
		// five, and both windows start in the same column.
		const struct
		{
			const char* name;
			std::string session;
			std::string arguments;
			int exitCode;
			std::string output;
			std::string errors;
		} cases[]{
			{ "an escape sequence as a key", start + "0 key 2\n1 key \x1b]0;owned\x07\nsteps 3\n", "replay s.session", 1, "",
				"\"s.session\" line 13: unknown key \"\\x1b]0;owned\\x07\"\n" },
			{ "four kilobytes of control bytes as a key", start + "1 key " + std::string(4000, '\x1b') + "\nsteps 3\n", "replay s.session", 1, "",
				"\"s.session\" line 12: unknown key \"" + [] { std::string escaped; for (int i = 0; i < 4000; ++i) escaped += "\\x1b"; return escaped; }() + "\"\n" },
			{ "a name with an escape sequence", "quellon session 1\ntable\ncapacity 5\nduplicates no\ninput J\x1b[31m window 1 priority 0\nend\nsteps 1\n",
				"replay s.session", 1, "", "\"s.session\" line 5: bad input name \"J\\x1b[31m\": a name has no control bytes, blanks or \"#\"\n" },
			{ "a file name with control bytes", "", "replay 'gone\x1b[2J.session'", 1, "", "\"gone\\x1b[2J.session\": the file can't be found\n" },
			{ "print of a binary file's names", "", "print odd.inputbuffer", 0,
				"capacity 5\nduplicates no\nindex  name                 window     priority\n"
				"0      Jump\\x1b]0;owned\\x07 1          0\n1      Dodge\\x7f\\x1b[2J     0.5        1\n", "" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			ASSERT_TRUE(WriteTextFile(Work("s.session"), testCase.session));
			std::string output, errors;
			EXPECT_EQ(Run(testCase.arguments, output, &errors), testCase.exitCode);
			EXPECT_EQ(output, testCase.output);
			EXPECT_EQ(errors, testCase.errors);
			EXPECT_TRUE(IsSafeForATerminal(output) && IsSafeForATerminal(errors));
		}
	}

	TEST_F(ReplayCommand, ACutOffSessionReplaysUpToItsLastWholeEventWithPartialOnly)
	{
		// The hand-written session cut in the middle of its line 30
		const std::string whole = ReadWholeText(s_handWrittenSession);
		std::size_t cut = 0;
		for (int line = 1; line < 30; ++line)
		{
			cut = whole.find('\n', cut) + 1;
		}
		const std::string lineThirty = whole.substr(cut, whole.find('\n', cut) - cut);
		ASSERT_THAT(lineThirty, testing::MatchesRegex("[0-9]+ key [A-Za-z]+"));
		std::filesystem::create_directories(directory / "work");
		ASSERT_TRUE(WriteTextFile(Work("cut.session"), whole.substr(0, cut + 3)));

		std::string output, errors;
		EXPECT_EQ(Run("replay cut.session", output, &errors), 1);
		// Without --partial a cut session prints nothing, not even the events before the cut, so a
		// script can't take half a transcript for a whole one.
		EXPECT_EQ(output, "");
		EXPECT_THAT(errors, testing::StartsWith("\"cut.session\" line 30: "));

		const std::string transcript = ReadWholeText(s_handWrittenTranscript);
		for (const char* arguments : { "replay cut.session --partial", "replay --partial cut.session" })
		{
			SCOPED_TRACE(arguments);
			ASSERT_EQ(Run(arguments, output, &errors), 0) << errors;
			EXPECT_THAT(errors, testing::MatchesRegex("\"cut.session\" line 30: .*; replayed up to its last whole event, line 29 \\([0-9]+ steps\\)\n"));
			// What the whole session gives, up to its 29th line
			EXPECT_FALSE(output.empty());
			// The output of the shortened session has to be the beginning of the full transcript.
			// The comparison of the sizes after it makes sure that something is really missing.
			EXPECT_TRUE(transcript.starts_with(output)) << output;
			EXPECT_LT(output.size(), transcript.size());
		}
		EXPECT_EQ(Run("replay cut.session --partial --partial", output, &errors), 2);
	}

	TEST_F(ReplayCommand, ARecordingOnAFullFileSystemEndsAtAWholeLineAndReplaysWithPartial)
	{
		const std::filesystem::path small = directory / "small";
		// Declared before the recorder, so it is destroyed after it: the session file is closed by
		// the time the file system is unmounted.
		const cSmallFileSystem fileSystem(small, directory / "mount-errors.txt");
		if (!fileSystem.IsMounted())
		{
			GTEST_SKIP() << fileSystem.GetError();
		}

		cRules rules;
		WriteFileBytes(directory / "start.inputbuffer",
			MakeTableBytes(5, false, { { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
		ASSERT_TRUE(rules.LoadInputTable((directory / "start.inputbuffer").c_str()).IsSuccess());
		cSessionRecorder recorder;
		const std::filesystem::path session = small / "run.session";
		ASSERT_TRUE(recorder.Start(session.c_str(), rules.GetInputBuffer()).IsSuccess());
		const eControlKey keys[] = { eControlKey::Attacking, eControlKey::LightAttack, eControlKey::Dodge, eControlKey::EndOrCut, eControlKey::Free };
		int keyCount = 0;
		// The recorder stops by itself when a write fails, and that ends the loop. The bound of
		// 10000 keys keeps the test from running on if it never does, and the check after the loop
		// then says so.
		for (; recorder.IsRecording() && keyCount < 10000; ++keyCount)
		{
			const eControlKey key = keys[keyCount % std::size(keys)];
			// The key is recorded with the step count at which it acts, before Act and before the
			// step that follows. Recorded after the step, each key would replay one step late.
			recorder.Key(rules.GetStepCount(), key);
			rules.Act(key);
			rules.StepRules(cRules::StepPeriod);
		}
		ASSERT_FALSE(recorder.IsRecording()) << "8 KiB never filled";
		// The write failed long before this call, but End still has to report it, so whoever
		// closes the recording learns that it is not whole.
		EXPECT_EQ(recorder.End(rules.GetStepCount()), ResultCodes::Failure);
		EXPECT_THAT(TakeLogLines(), testing::Contains("The session file " + session.string() + " couldn't be written: No space left on device; the rest of the session isn't recorded"));
		const std::string recorded = ReadWholeText(session);
		EXPECT_TRUE(recorded.ends_with("\n")) << recorded.substr(recorded.size() - 20);
		// More than 4000 of the 8192 bytes are left: what was cut off is the unfinished end and
		// not the bulk of the recording.
		EXPECT_GT(recorded.size(), 4000u);

		std::string output, errors;
		EXPECT_EQ(Run("replay " + Quoted(session), output, &errors), 1);
		EXPECT_THAT(errors, testing::HasSubstr("the session ends without its final \"steps\" line (truncated)"));
		ASSERT_EQ(Run("replay " + Quoted(session) + " --partial", output, &errors), 0) << errors;
		EXPECT_THAT(errors, testing::HasSubstr("; replayed up to its last whole event, line "));
		EXPECT_THAT(output, testing::HasSubstr("Output: Dodge (a dodge cuts the attack short)"));
		// Every whole line of the recording counted: one event a line after the start table
		const auto lineCount = static_cast<std::size_t>(std::count(recorded.begin(), recorded.end(), '\n'));
		EXPECT_THAT(errors, testing::HasSubstr("line " + std::to_string(lineCount) + " ("));
	}

	// A path longer than any fixed buffer: the file cut back is the session's own, whatever its name,
	// and the log names it (shortened in the middle) with the reason
	TEST_F(ReplayCommand, ARecordingWithALongPathOnAFullFileSystemCutsBackOnlyItsOwnFileAndSaysWhy)
	{
		const std::filesystem::path small = directory / "small";
		std::filesystem::create_directories(small);
		const std::string mount = "mount -t tmpfs -o size=16k,mode=0777 quellon-test-tmpfs " + Quoted(small) + " 2> " + Quoted(directory / "mount-errors.txt");
		if (std::system(mount.c_str()) != 0)
		{
			GTEST_SKIP() << "No small file system could be mounted (this needs root): " << ReadWholeText(directory / "mount-errors.txt");
		}
		// The unmounting is tied to a local object, so it also happens when an ASSERT leaves the
		// test early. It stands before the recorder and is therefore destroyed after it, when the
		// session file is closed.
		struct sUnmount
		{
			std::string command;
			~sUnmount() { static_cast<void>(std::system(command.c_str())); }
		} unmount{ "umount " + Quoted(small) };

		// Folders of up to 200-character names, 990 bytes in all; the user's own file is named by the
		// session's first 1,023 bytes
		std::filesystem::path folder = small;
		// Each pass adds a slash and a name of up to 200 characters, the last one just long enough
		// to reach 990. From a folder path of 40 characters the lengths are 241, 442, 643 and 844,
		// and the last name has 145 characters: 844 + 1 + 145 = 990. A single name must not exceed
		// 255 bytes, so one long folder would not do.
		while (folder.string().size() < 990)
		{
			const std::size_t length = std::min<std::size_t>(200, 990 - folder.string().size() - 1);
			folder /= std::string(length, static_cast<char>('a' + (folder.string().size() % 26)));
		}
		std::filesystem::create_directories(folder);
		// The session's name has 63 characters, so its whole path has 990 + 1 + 63 = 1054. The
		// first 1023 end after 32 characters of the name, inside the row of "x", and that shorter
		// path names the user's file in the same folder. Code that kept the path in a buffer of
		// 1024 bytes would cut back that file.
		const std::filesystem::path session = folder / ("the-users-file-" + std::string(40, 'x') + ".session");
		const std::filesystem::path usersFile = session.string().substr(0, 1023);
		ASSERT_EQ(usersFile.parent_path(), folder);
		const std::string usersBytes(3000, 'u');
		WriteFileBytes(usersFile, std::vector<std::uint8_t>(usersBytes.begin(), usersBytes.end()));

		cRules rules;
		WriteFileBytes(directory / "start.inputbuffer",
			MakeTableBytes(5, false, { { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
		ASSERT_TRUE(rules.LoadInputTable((directory / "start.inputbuffer").c_str()).IsSuccess());
		static_cast<void>(TakeLogLines());
		cSessionRecorder recorder;
		ASSERT_TRUE(recorder.Start(session.c_str(), rules.GetInputBuffer()).IsSuccess());
		const eControlKey keys[] = { eControlKey::Attacking, eControlKey::LightAttack, eControlKey::Dodge, eControlKey::EndOrCut, eControlKey::Free };
		for (int keyCount = 0; recorder.IsRecording() && keyCount < 10000; ++keyCount)
		{
			const eControlKey key = keys[keyCount % std::size(keys)];
			recorder.Key(rules.GetStepCount(), key);
			rules.Act(key);
			rules.StepRules(cRules::StepPeriod);
		}
		ASSERT_FALSE(recorder.IsRecording()) << "16 KiB never filled";
		EXPECT_EQ(recorder.End(rules.GetStepCount()), ResultCodes::Failure);

		// The user's file has to keep all its 3000 bytes; only the session's own file may be
		// shortened.
		EXPECT_EQ(ReadWholeText(usersFile), usersBytes) << std::filesystem::file_size(usersFile) << " bytes left of the user's 3000";
		const std::string recorded = ReadWholeText(session);
		ASSERT_FALSE(recorded.empty());
		EXPECT_TRUE(recorded.ends_with("\n")) << recorded.substr(recorded.size() - 20);
		const auto log = TakeLogLines();
		const std::string path = session.string();
		// The log shows the first 100 and the last 97 characters with three dots between them, 200
		// in all.
		const std::string shortened = path.substr(0, 100) + "..." + path.substr(path.size() - 97);
		std::vector<std::string> sessionLines;
		// These lines serve only the failure message: what the rules log about the play is left
		// out, so the lines about the session are easy to find.
		std::copy_if(log.begin(), log.end(), std::back_inserter(sessionLines), [](const std::string& i_line) { return !i_line.starts_with("Mode:") && !i_line.starts_with("Output") && !i_line.starts_with("Pressed") && !i_line.starts_with("LightAttack") && !i_line.starts_with("The attack"); });
		EXPECT_THAT(log, testing::Contains("The session file " + shortened + " couldn't be written: No space left on device; the rest of the session isn't recorded"))
			<< testing::PrintToString(sessionLines);
		std::string output, errors;
		ASSERT_EQ(Run("replay " + Quoted(session) + " --partial", output, &errors), 0) << errors;
	}

	TEST_F(ReplayCommand, EditorsHabitsGiveTheSameTranscript)
	{
		const std::string whole = ReadWholeText(s_handWrittenSession);
		const auto everyLine = [&](const std::string& i_end) {
			std::string text;
			std::istringstream lines(whole);
			for (std::string line; std::getline(lines, line);)
			{
				text += line + i_end;
			}
			return text;
		};
		std::string commented = whole;
		// Changes every "end" in the session, those after a reload as well as that of the start
		// table. Searching on from at + 1 goes past the place just changed.
		for (std::size_t at = commented.find("\nend\n"); at != std::string::npos; at = commented.find("\nend\n", at + 1))
		{
			commented.replace(at, 5, "\nend  # done\n");
		}
		// If the session ever lost its "end" lines, the case with comments would test the
		// unchanged text; this stops it.
		ASSERT_NE(commented, whole);
		const struct
		{
			const char* name;
			std::string text;
		} cases[]{
			{ "a byte-order mark", "\xEF\xBB\xBF" + whole },
			{ "trailing blanks and CR LF on every line", everyLine(" \t \r\n") },
			{ "comments after end", commented },
			{ "blanks between the first line's words", "quellon  session\t1" + whole.substr(whole.find('\n')) },
		};
		std::filesystem::create_directories(directory / "work");
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			ASSERT_TRUE(WriteTextFile(Work("s.session"), testCase.text));
			std::string output, errors;
			ASSERT_EQ(Run("replay s.session --expect " + Quoted(s_handWrittenTranscript), output, &errors), 0) << errors << output;
			EXPECT_EQ(output, "The transcript matches " + s_handWrittenTranscript.string() + " (50 lines)\n");
		}
	}
}

namespace quellon::GameTests
{
	namespace
	{
		const std::filesystem::path s_sessionFolder = s_sourceDirectory / "tests/Game/Sessions";
		const std::filesystem::path s_lostPressesSession = s_sessionFolder / "lost-presses.session";


		// The fields of a CSV line that has no quoted field
		std::vector<std::string> SplitFields(const std::string& i_line)
		{
			// Starts with one empty field, so a line with n commas gives n + 1 fields.
			// "LightAttack,9,,waiting," gives five, the third and the last of them empty, and the
			// tests can rely on the position of a column even when it holds nothing.
			std::vector<std::string> fields(1);
			for (const char character : i_line)
			{
				if (character == ',')
				{
					fields.emplace_back();
				}
				else
				{
					fields.back() += character;
				}
			}
			return fields;
		}

		// The session with its start table replaced by a source's text
		std::string WithStartTable(const std::string& i_session, const std::string& i_source)
		{
			// Keeps the text up to and including the "table" line and everything from "end" on,
			// with i_source between them, so i_source has to end with a line end. Tables that come
			// later in the session, in a reload, stay as they are.
			const std::size_t start = i_session.find("\ntable\n") + 7;
			const std::size_t end = i_session.find("end\n", start);
			return i_session.substr(0, start) + i_source + i_session.substr(end);
		}

		// Adds to the tool's fixture a way to read a timeline picture: an XML parser judges it, so
		// the tests need not know how the tool orders attributes or breaks lines.
		class SessionCommand : public InputBufferCommand
		{
		protected:
			// Each press bar's tooltip, one a line, from the SVG read with Python's XML parser; fails
			// the test if the file is no well-formed XML or has a tooltip on anything but a press, an
			// output's mark or a lane's cut label
			std::vector<std::string> ReadTooltips(const std::filesystem::path& i_svg)
			{
				const std::filesystem::path script = directory / "tooltips.py";
				// The script counts in both directions: each press, output mark and lane label has
				// exactly one title of its own, and the number of titles in the whole picture is
				// no larger than that. A failed assert ends Python with a non-zero status, and its
				// message is in the file that the test prints.
				WriteTextFile(script,
					"import sys, xml.etree.ElementTree as ET\n"
					"svg = '{http://www.w3.org/2000/svg}'\n"
					"root = ET.parse(sys.argv[1]).getroot()\n"
					"assert root.tag == svg + 'svg', root.tag\n"
					"titles = list(root.iter(svg + 'title'))\n"
					"presses = [e for e in root.iter() if e.get('class') == 'press']\n"
					"others = [e for e in root.iter() if e.get('class') in ('output-mark', 'lane-label')]\n"
					"assert all(len(e.findall(svg + 'title')) == 1 for e in presses + others)\n"
					"assert len(titles) == len(presses) + len(others), (len(titles), len(presses), len(others))\n"
					"for e in presses:\n"
					"    print(e.find(svg + 'title').text)\n");
				const std::string command = "python3 " + Quoted(script) + " " + Quoted(i_svg) + " > " + Quoted(directory / "tooltips.txt") + " 2>&1";
				const int status = std::system(command.c_str());
				EXPECT_EQ(status, 0) << ReadWholeText(directory / "tooltips.txt");
				// On a failure the list is empty, so a caller that compares its length with the
				// presses fails too and does not go on with half a list.
				return (status == 0) ? SplitLines(ReadWholeText(directory / "tooltips.txt")) : std::vector<std::string>{};
			}
		};
	}

	TEST_F(SessionCommand, EveryPressOfTheHandWrittenSessionsHasItsHandCheckedFate)
	{
		// A step is a fifteenth of a second. The light attack's window of 0.8 s is 12 steps, so a
		// press at step 41 is gone at 54, the 13th step. The heavy attack output at step 47 lasts
		// 0.7 s, or 10.5 steps, so the next output comes 11 steps later, at 58. A press that still
		// waits at the end has an empty third column.
		const struct
		{
			std::filesystem::path session;
			std::string csv;
		} cases[]{
			{ s_handWrittenSession,
				"input,pressed_at_step,ended_at_step,fate,detail\n"
				// Attacking in the step run mode: the dodge throws the attacks away and cuts in
				"LightAttack,2,8,thrown-away,\n"
				"HeavyAttack,4,8,thrown-away,\n"
				"Jump,5,10,output,highest priority left in the buffer\n"
				"Dodge,8,8,output,a dodge cuts the attack short\n"
				"HeavyAttack,13,13,output,the player is free\n"
				"LightAttack,16,20,output,highest priority left in the buffer\n"
				"Jump,17,20,output,highest priority left in the buffer\n"
				"Dodge,18,20,output,highest priority left in the buffer\n"
				// Live, in the air: the landing 7 steps after the first press, then Backspace
				"Jump,31,38,cleared,Backspace\n"
				"LightAttack,32,38,cleared,Backspace\n"
				"HeavyAttack,33,38,output,the previous action ended\n"
				// The heavy attack's 0.7 s outlasts the light attack's 0.8 s window (13 steps)
				"HeavyAttack,40,47,output,the previous action ended\n"
				"LightAttack,41,54,expired,\n"
				"Jump,42,58,output,the previous action ended\n"
				// After the reload the light attack's 1.2 s window lasts
				"HeavyAttack,82,89,output,the previous action ended\n"
				"LightAttack,83,100,output,the previous action ended\n"
				"Jump,84,106,output,the previous action ended\n"
				// Enter cuts the attack short: out at the next step
				"LightAttack,121,124,output,the previous action ended\n" },
			{ s_lostPressesSession,
				"input,pressed_at_step,ended_at_step,fate,detail\n"
				"LightAttack,1,2,replaced,\n"
				"LightAttack,2,4,pushed-out,\n"
				"HeavyAttack,3,5,cleared,a mode change\n"
				"Jump,4,5,cleared,a mode change\n"
				"Dodge,6,8,cleared,a reload\n"
				"LightAttack,9,,waiting,\n"
				"LightAttack,10,,waiting,\n" },
		};
		std::set<std::string> fates;
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.session.filename().string());
			std::string output, errors;
			ASSERT_EQ(Run("presses " + Quoted(testCase.session), output, &errors), 0) << errors;
			EXPECT_EQ(output, testCase.csv);
			EXPECT_EQ(errors, "");
			const auto lines = SplitLines(output);
			// Starts at 1 to pass over the heading line; the fate is the fourth column.
			for (std::size_t i = 1; i < lines.size(); ++i)
			{
				fates.insert(SplitFields(lines[i]).at(3));
			}
		}
		// Every fate of the table is seen in a hand-checked session
		std::set<std::string> tableFates;
		for (const auto& row : PressFateRows)
		{
			tableFates.insert(row.name);
		}
		// Holds in both directions: a fate added to the table needs a hand-checked session that
		// shows it, and the tool can't print one that the table doesn't have.
		EXPECT_EQ(fates, tableFates);
	}

	// The designer's guide tells every fate, in the table's order and words, and no other
	TEST(PressFates, TheDesignersGuideHasTheFatesTable)
	{
		const auto lines = SplitLines(ReadWholeText(s_sourceDirectory / "docs/designers-loop.md"));
		auto line = std::find(lines.begin(), lines.end(), "| Fate | The press left the buffer because |");
		ASSERT_NE(line, lines.end()) << "docs/designers-loop.md has no table of the fates";
		// Moves to the line under the heading, the rule of the Markdown table; the loop's own
		// first step then goes on to the first row. The list ends at the first line that does not
		// start as a row.
		ASSERT_NE(++line, lines.end());
		std::vector<std::string> documented;
		for (++line; line != lines.end() && line->starts_with("| "); ++line)
		{
			documented.push_back(*line);
		}
		std::vector<std::string> expected;
		for (const auto& row : PressFateRows)
		{
			expected.push_back("| `" + std::string(row.name) + "` | " + row.meaning + " |");
		}
		EXPECT_EQ(documented, expected);
	}

	// What the rule lines tell of outputs, expiries and throw-aways, the presses tell too, for every
	// session of the folder
	TEST_F(SessionCommand, ThePressesAgreeWithTheTranscriptsOutputsExpiriesAndThrowAways)
	{
		for (const auto& entry : std::filesystem::directory_iterator(s_sessionFolder))
		{
			if (entry.path().extension() != ".session")
			{
				continue;
			}
			SCOPED_TRACE(entry.path().filename().string());
			std::string output, errors;
			ASSERT_EQ(Run("presses " + Quoted(entry.path()), output, &errors), 0) << errors;
			std::map<std::string, unsigned> fateCounts;
			std::vector<std::string> outputs;
			const auto rows = SplitLines(output);
			for (std::size_t i = 1; i < rows.size(); ++i)
			{
				const auto fields = SplitFields(rows[i]);
				ASSERT_EQ(fields.size(), 5u) << rows[i];
				++fateCounts[fields[3]];
				// An empty end step and the fate "waiting" belong together: a row with one and
				// without the other is wrong.
				EXPECT_EQ(fields[2].empty(), fields[3] == "waiting") << rows[i];
				if (!fields[2].empty())
				{
					EXPECT_LE(std::stoull(fields[1]), std::stoull(fields[2])) << rows[i];
				}
			}
			unsigned transcriptOutputs = 0, transcriptExpired = 0, transcriptThrownAway = 0;
			// replace_extension changes the path it is called on, and the entry's own is constant,
			// so it works on a copy.
			for (const auto& line : SplitLines(ReadWholeText(std::filesystem::path(entry.path()).replace_extension(".transcript"))))
			{
				// One blank after the colon is an output; a line with two blanks there is another
				// kind of line and doesn't count.
				transcriptOutputs += (line.starts_with("Output: ") && !line.starts_with("Output:  ")) ? 1 : 0;
				transcriptThrownAway += line.ends_with(" was pressed before the dodge and was thrown away") ? 1 : 0;
				unsigned count = 0;
				if (std::sscanf(line.c_str(), "%u press(es) expired", &count) == 1)
				{
					// One line can stand for several presses that expired together, so its number
					// is added and not the line counted.
					transcriptExpired += count;
				}
			}
			// A fate that did not occur in the session is made by the map with a count of 0, so
			// sessions without outputs or expiries compare correctly too.
			EXPECT_EQ(fateCounts["output"], transcriptOutputs);
			EXPECT_EQ(fateCounts["expired"], transcriptExpired);
			EXPECT_EQ(fateCounts["thrown-away"], transcriptThrownAway);
		}
	}

	TEST_F(SessionCommand, TheTimelineIsPlainSvgWithATooltipPerPressAndRenders)
	{
		std::filesystem::create_directories(directory / "work");
		// A name with XML's markup characters and a byte that is no UTF-8 reaches the picture's title
		const std::string oddName = "a&b<c>\"d\xff.session";
		std::filesystem::copy_file(s_lostPressesSession, Work(oddName.c_str()));
		// The oddly named file has to stay the last in the list: each pass overwrites picture.svg,
		// and the check after the loop reads the one that is left.
		for (const std::filesystem::path& session : { s_handWrittenSession, s_lostPressesSession, Work(oddName.c_str()) })
		{
			SCOPED_TRACE(session.filename().string());
			std::string output, errors;
			ASSERT_EQ(Run("timeline " + Quoted(session) + " picture.svg", output, &errors), 0) << errors;
			EXPECT_EQ(output, "");
			EXPECT_EQ(errors, "");
			ASSERT_EQ(Run("presses " + Quoted(session), output, &errors), 0) << errors;
			const auto rows = SplitLines(output);
			const auto tooltips = ReadTooltips(Work("picture.svg"));
			// One tooltip for each row of the CSV without its heading. The loop below also takes
			// for granted that both commands list the presses in the same order.
			ASSERT_EQ(tooltips.size(), rows.size() - 1);
			for (std::size_t i = 0; i < tooltips.size(); ++i)
			{
				// The facts of the press's row, in its words
				const auto fields = SplitFields(rows[i + 1]);
				EXPECT_THAT(tooltips[i], testing::StartsWith(fields[0] + ": pressed at step " + fields[1] + ", "));
				if (fields[3] == "waiting")
				{
					EXPECT_THAT(tooltips[i], HasSubstr("waiting at the end"));
				}
				else
				{
					EXPECT_THAT(tooltips[i], HasSubstr("ended at step " + fields[2] + " "));
					EXPECT_THAT(tooltips[i], HasSubstr(", " + fields[3]));
				}
				EXPECT_THAT(tooltips[i], HasSubstr(fields[4]));
			}

			const std::string render = "rsvg-convert " + Quoted(Work("picture.svg")) + " -o " + Quoted(Work("picture.png")) + " 2> " + Quoted(directory / "render.txt");
			ASSERT_EQ(std::system(render.c_str()), 0) << ReadWholeText(directory / "render.txt");
			const auto png = ReadFileBytes(Work("picture.png"));
			ASSERT_GT(png.size(), 24u);
			// The eight bytes with which a PNG file begins. The check of the size before it keeps
			// the range of eight bytes inside the file.
			EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8), (std::vector<std::uint8_t>{ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' }));
		}
		const std::string svg = ReadWholeText(Work("picture.svg"));
		// The four markup characters come out as XML entities, and the byte that is no UTF-8 as
		// the text \xFF; left as it was, it would make the picture unreadable for an XML parser.
		EXPECT_THAT(svg, HasSubstr("a&amp;b&lt;c&gt;&quot;d\\xFF.session"));
	}

	TEST_F(SessionCommand, ALongSessionsTimelineShowsEachPressAtItsStepsWithinABoundedWidth)
	{
		// Ten minutes in the attack: every two seconds a light attack that an Enter outputs three steps
		// later, and a dodge that cuts in at once; and an input with a long name
		const std::string longName = "AnInputWhoseNameRunsFarPastTheLabelMarginOfTheTimeline";
		std::string session = "quellon session 1\ntable\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\n"
							  "input HeavyAttack window 1 priority 2\ninput Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\n"
							  "input " + longName + " window 1 priority 0\nend\n0 key 2\n";
		// The steps run from 30 to 8970, which makes 299 rounds with two presses each, J and L, so
		// 598 presses. Enter ends the attack and is no press. Each of the 598 is output, so the
		// picture has to have as many marks.
		for (unsigned step = 30; step + 30 <= 9000; step += 30)
		{
			session += std::to_string(step) + " key J\n" + std::to_string(step + 3) + " key Enter\n" + std::to_string(step + 10) + " key L\n";
		}
		session += "steps 9000\n";
		const std::string sessionName = "ten-minutes.session";
		ASSERT_TRUE(WriteTextFile(Work(sessionName.c_str()), session));

		const std::filesystem::path script = directory / "layout.py";
		// The script takes the element after a press as its output mark. The mark's x has to be
		// the bar's right end when the press waited, and its left end when it was output in the
		// step it was pressed, as the dodges are; 0.11 allows for rounding. y grows downwards in
		// SVG, so a mark whose lowest point is below the bar's top would cover the bar.
		WriteTextFile(script,
			"import sys, xml.etree.ElementTree as ET\n"
			"svg = '{http://www.w3.org/2000/svg}'\n"
			"root = ET.parse(sys.argv[1]).getroot()\n"
			"print('width', float(root.get('width')) <= 16200)\n"
			"items = list(root)\n"
			"rows, marks, missing, untitled, misplaced, covering = {}, 0, 0, 0, 0, 0\n"
			"for i, e in enumerate(items):\n"
			"    if e.get('class') != 'press':\n"
			"        continue\n"
			"    title = e.find(svg + 'title').text\n"
			"    rows.setdefault(title.split(':')[0], set()).add(e.get('y'))\n"
			"    if ', output' not in title:\n"
			"        continue\n"
			"    mark = items[i + 1] if i + 1 < len(items) else e\n"
			"    if mark.tag != svg + 'path':\n"
			"        missing += 1\n"
			"        continue\n"
			"    marks += 1\n"
			"    pressed = int(title.split('pressed at step ')[1].split(',')[0])\n"
			"    ended = int(title.split('ended at step ')[1].split(' ')[0])\n"
			"    tip = mark.find(svg + 'title')\n"
			"    untitled += tip is None or not tip.text.startswith(title.split(':')[0] + ' output at step %d' % ended)\n"
			"    x, y = [float(v) for v in mark.get('d')[1:].split(' ')[:2]]\n"
			"    covered = max(ended - pressed, 1)\n"
			"    misplaced += abs(x - (float(e.get('x')) + float(e.get('width')) * (ended - pressed) / covered)) >= 0.11\n"
			"    ys = [y]\n"
			"    words = mark.get('d').replace('l', ' l ').replace('h', ' h ').replace('z', ' ').split()[2:]\n"
			"    while words:\n"
			"        if words[0] == 'l':\n"
			"            y += float(words[2])\n"
			"            words = words[3:]\n"
			"        else:\n"
			"            words = words[2:]\n"
			"        ys.append(y)\n"
			"    covering += max(ys) > float(e.get('y')) + 0.01\n"
			"print('marks', marks, 'missing', missing, 'untitled', untitled, 'off their step', misplaced, 'over their bar', covering)\n"
			"for name in sorted(rows):\n"
			"    print('rows', name, len(rows[name]))\n"
			"for e in root.iter(svg + 'text'):\n"
			"    if 'AnInput' in ''.join(e.itertext()):\n"
			"        tip = e.find(svg + 'title')\n"
			"        print('label', e.text, len(e.text), None if tip is None else tip.text)\n"
			"    elif 'Odd' in ''.join(e.itertext()) or '.session:' in ''.join(e.itertext()):\n"
			"        print('text', ''.join(e.itertext()))\n");
		// Returns what the script printed, with Python's own errors in the same text, so a script
		// that breaks off shows its reason in the comparison that fails.
		const auto layout = [&](const char* i_svg)
		{
			const std::string command = "python3 " + Quoted(script) + " " + Quoted(Work(i_svg)) + " > " + Quoted(directory / "layout.txt") + " 2>&1";
			const int status = std::system(command.c_str());
			EXPECT_EQ(status, 0) << ReadWholeText(directory / "layout.txt");
			return ReadWholeText(directory / "layout.txt");
		};
		std::string output, errors;
		ASSERT_EQ(Run("timeline " + Quoted(Work(sessionName.c_str())) + " long.svg", output, &errors), 0) << errors;
		// Each input on one row, as no two of its presses share a step; a mark per output, at its step
		EXPECT_EQ(layout("long.svg"), "width True\nmarks 598 missing 0 untitled 0 off their step 0 over their bar 0\nrows Dodge 1\nrows LightAttack 1\n"
									  "text ten-minutes.session: 9000 steps (600.0 s), 598 presses\n"
									  "label AnInputWhoseNa\u2026 15 " + longName + "\n");
		const std::string render = "rsvg-convert " + Quoted(Work("long.svg")) + " -o " + Quoted(Work("long.png")) + " 2> " + Quoted(directory / "render.txt");
		EXPECT_EQ(std::system(render.c_str()), 0) << ReadWholeText(directory / "render.txt");

		// A range: only its presses, its heading saying which steps
		EXPECT_EQ(Run("timeline " + Quoted(Work(sessionName.c_str())) + " part.svg --from 3000 --to 3600", output, &errors), 0) << errors;
		// From step 3000 to 3600, both included, J is pressed 21 times (3000, 3030 up to 3600) and
		// L 20 times (3010 up to 3580, as the next is at 3610), which gives the 41 presses of the
		// heading.
		EXPECT_THAT(layout("part.svg"), HasSubstr("text ten-minutes.session: steps 3000 to 3600 of 9000 steps (600.0 s), 41 presses\n"));
		EXPECT_THAT(ReadTooltips(Work("part.svg")), testing::Contains("LightAttack: pressed at step 3000, ended at step 3003 (waited 3 steps), output (highest priority left in the buffer)"));

		// U+FFFE and U+FFFF, which UTF-8 carries and XML doesn't, in an input's name and the file's
		const std::string oddName = "odd\xEF\xBF\xBFname.session";
		ASSERT_TRUE(WriteTextFile(Work(oddName.c_str()), "quellon session 1\ntable\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\n"
															"input Odd\xEF\xBF\xBE window 1 priority 0\nend\n1 key J\nsteps 4\n"));
		EXPECT_EQ(Run("timeline " + Quoted(Work(oddName.c_str())) + " odd.svg", output, &errors), 0) << errors;
		// The two characters are shown as their bytes in hexadecimal, in the heading and in the
		// lane's label. The length in seconds is rounded: 4 steps are 0.27 s, printed as 0.3.
		EXPECT_EQ(layout("odd.svg"), "width True\nmarks 1 missing 0 untitled 0 off their step 0 over their bar 0\nrows LightAttack 1\ntext odd\\xEF\\xBF\\xBFname.session: 4 steps (0.3 s), 1 presses\n"
									 "text Odd\\xEF\\xBF\\xBE\n");

		// The most steps a session can have: no wider, and it renders
		ASSERT_TRUE(WriteTextFile(Work("longest.session"), "quellon session 1\ntable\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\nend\n"
															"0 key J\n50000000 key J\nsteps 100000000\n"));
		// The picture must not grow with the steps: at 100000000 steps it stays within the width
		// that the script allows for 9000.
		EXPECT_EQ(Run("timeline longest.session longest.svg", output, &errors), 0) << errors;
		EXPECT_THAT(layout("longest.svg"), testing::StartsWith("width True\n"));
		const std::string renderLongest = "rsvg-convert " + Quoted(Work("longest.svg")) + " -o " + Quoted(Work("longest.png")) + " 2> " + Quoted(directory / "render.txt");
		EXPECT_EQ(std::system(renderLongest.c_str()), 0) << ReadWholeText(directory / "render.txt");

		// What the command line alone shows to be wrong gives 2. That step 9001 is past the end is
		// known only once the session has been read, so that case gives 1.
		const struct
		{
			const char* arguments;
			int exitCode;
			const char* firstLine;
		} badRanges[]{
			{ "--from 10 --to 5", 2, "--from 10 comes after --to 5" },
			{ "--to 9001", 1, "--to 9001 is past the end of the session, which has 9000 steps" },
			{ "--from x", 2, "--from needs a step number, 0 or more" },
			{ "--to", 2, "--to needs a step number, 0 or more" },
			{ "--from 1 --from 2", 2, "--from is given twice" },
		};
		for (const auto& bad : badRanges)
		{
			SCOPED_TRACE(bad.arguments);
			EXPECT_EQ(Run("timeline " + Quoted(Work(sessionName.c_str())) + " bad.svg " + bad.arguments, output, &errors), bad.exitCode);
			EXPECT_THAT(errors, testing::StartsWith(std::string(bad.firstLine) + "\n"));
			EXPECT_FALSE(std::filesystem::exists(Work("bad.svg")));
		}
	}

	// Checks --table against an independent way to the same play: the session with the other table
	// written into its text. Both have to give the same transcript, the same presses and, apart
	// from the heading, the same picture.
	TEST_F(SessionCommand, AnotherTableReplaysAsTheSessionWithThatTableWrittenIn)
	{
		// A tuned table: three slots, the light attack's window longer, the dodge ranked lowest
		const std::string tuned = "capacity 3\nduplicates no\ninput LightAttack window 1.3 priority 1\ninput HeavyAttack window 1 priority 2\n"
								  "input Dodge window 0.5 priority -1\ninput Jump window 1.5 priority 0\n";
		std::filesystem::create_directories(directory / "work");
		ASSERT_TRUE(WriteTextFile(Work("tuned.txt"), tuned));
		std::string output, errors;
		ASSERT_EQ(Run("write tuned.txt tuned.inputbuffer", output), 0) << output;
		for (const std::filesystem::path& session : { s_handWrittenSession, s_lostPressesSession })
		{
			SCOPED_TRACE(session.filename().string());
			ASSERT_TRUE(WriteTextFile(Work("written-in.session"), WithStartTable(ReadWholeText(session), tuned)));
			for (const char* command : { "replay", "presses" })
			{
				std::string withTable, writtenIn;
				ASSERT_EQ(Run(std::string(command) + " " + Quoted(session) + " --table tuned.inputbuffer", withTable, &errors), 0) << errors;
				ASSERT_EQ(Run(std::string(command) + " written-in.session", writtenIn, &errors), 0) << errors;
				EXPECT_EQ(withTable, writtenIn) << command;
				std::string ownTable;
				ASSERT_EQ(Run(std::string(command) + " " + Quoted(session), ownTable, &errors), 0) << errors;
				// Two equal results would also come from a tool that ignores --table, so the tuned
				// table has to change something in each session. A new session added to this list
				// has to be one that it affects.
				EXPECT_NE(withTable, ownTable) << command << ": the tuned table changes nothing here, so the test shows nothing";
			}
			// The pictures differ only in their headings, which name what was played
			std::string withTable, writtenIn;
			ASSERT_EQ(Run("timeline --table tuned.inputbuffer " + Quoted(session) + " with-table.svg", output, &errors), 0) << errors;
			ASSERT_EQ(Run("timeline written-in.session written-in.svg", output, &errors), 0) << errors;
			// Collects each picture's lines without the heading, which is recognised by its font
			// size of 14. If the heading's size changes in the tool, this filter has to change
			// with it.
			for (const auto& [file, text] : { std::pair{ "with-table.svg", &withTable }, std::pair{ "written-in.svg", &writtenIn } })
			{
				for (const auto& line : SplitLines(ReadWholeText(Work(file))))
				{
					*text += line.find("font-size=\"14\"") == std::string::npos ? line + "\n" : "";
				}
			}
			EXPECT_EQ(withTable, writtenIn);
			EXPECT_THAT(ReadWholeText(Work("with-table.svg")), HasSubstr(session.filename().string() + " with tuned.inputbuffer"));
		}

		// The designer's question: would the session still play the same?
		EXPECT_EQ(Run("replay " + Quoted(s_handWrittenSession) + " --table tuned.inputbuffer --expect " + Quoted(s_handWrittenTranscript), output, &errors), 1);
		EXPECT_THAT(output, testing::StartsWith("The transcript differs from " + s_handWrittenTranscript.string() + " at line "));
		EXPECT_EQ(Run("replay " + Quoted(s_handWrittenSession) + " --table " + Quoted(s_shippedFile) + " --expect " + Quoted(s_handWrittenTranscript), output, &errors), 0)
			<< output;

		// A table that the loader refuses: its message, and nothing played
		WriteFileBytes(Work("short.inputbuffer"), { 1, 2, 3 });
		for (const char* command : { "replay", "presses" })
		{
			EXPECT_EQ(Run(std::string(command) + " " + Quoted(s_handWrittenSession) + " --table short.inputbuffer", output, &errors), 1);
			EXPECT_EQ(output, "");
			EXPECT_EQ(errors, "The input buffer file short.inputbuffer is only 3 bytes, which is too small to be an input buffer\n");
		}
		EXPECT_EQ(Run("timeline " + Quoted(s_handWrittenSession) + " out.svg --table missing.inputbuffer", output, &errors), 1);
		EXPECT_THAT(errors, testing::StartsWith("The input buffer file missing.inputbuffer couldn't be loaded: "));
		EXPECT_FALSE(std::filesystem::exists(Work("out.svg")));
	}

	TEST_F(SessionCommand, ReplayAllGivesALinePerSessionThenTheCountsAndFailsIfAnyFailed)
	{
		// The names begin with a, b and c because the expected output lists the cases in that
		// order, whatever order the file system returns them in.
		const std::filesystem::path cases = directory / "work" / "cases";
		std::filesystem::create_directories(cases);
		std::filesystem::copy_file(s_handWrittenSession, cases / "a-passes.session");
		std::filesystem::copy_file(s_handWrittenTranscript, cases / "a-passes.transcript");
		std::filesystem::copy_file(s_lostPressesSession, cases / "b-differs.session");
		auto lines = SplitLines(ReadWholeText(std::filesystem::path(s_lostPressesSession).replace_extension(".transcript")));
		lines[2] = "LightAttack was replaced";
		std::string changed;
		for (const auto& line : lines)
		{
			changed += line + "\n";
		}
		ASSERT_TRUE(WriteTextFile(cases / "b-differs.transcript", changed));
		std::filesystem::copy_file(s_lostPressesSession, cases / "c-missing.session");
		// Not a session: left alone
		ASSERT_TRUE(WriteTextFile(cases / "notes.txt", "tuned on Tuesday\n"));

		std::string output, errors;
		EXPECT_EQ(Run("replay-all cases", output, &errors), 1);
		EXPECT_EQ(output,
			"a-passes.session: passed (50 lines)\n"
			"b-differs.session: differs at line 3: expected \"LightAttack was replaced\", actual \"LightAttack waits for the attack to end (buffered: LightAttack)\"\n"
			"c-missing.session: no transcript (c-missing.transcript)\n"
			"1 passed, 2 failed\n");
		EXPECT_EQ(errors, "");

		// A session that can't be played fails with the reader's message
		ASSERT_TRUE(WriteTextFile(cases / "d-broken.session", "quellon session 1\nnonsense\n"));
		// The transcript exists but is empty, so the case fails for its session and not for a
		// missing transcript.
		ASSERT_TRUE(WriteTextFile(cases / "d-broken.transcript", ""));
		EXPECT_EQ(Run("replay-all cases", output, &errors), 1);
		EXPECT_THAT(output, HasSubstr("\nd-broken.session: it can't be played\n1 passed, 3 failed\n"));
		EXPECT_THAT(errors, HasSubstr("d-broken.session\" line 2: "));

		for (const char* name : { "b-differs", "c-missing", "d-broken" })
		{
			std::filesystem::remove(cases / (std::string(name) + ".session"));
			// c-missing has no transcript; removing a file that isn't there is no error.
			std::filesystem::remove(cases / (std::string(name) + ".transcript"));
		}
		EXPECT_EQ(Run("replay-all cases", output, &errors), 0) << errors;
		EXPECT_EQ(output, "a-passes.session: passed (50 lines)\n1 passed, 0 failed\n");

		// The same folder against a tuned table: the case tells that the table changes the play
		ASSERT_TRUE(WriteTextFile(Work("tuned.txt"), "capacity 3\nduplicates no\ninput LightAttack window 1.3 priority 1\ninput HeavyAttack window 1 priority 2\n"
													 "input Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\n"));
		ASSERT_EQ(Run("write tuned.txt tuned.inputbuffer", output), 0) << output;
		EXPECT_EQ(Run("replay-all cases --table tuned.inputbuffer", output, &errors), 1);
		EXPECT_THAT(output, testing::StartsWith("a-passes.session: differs at line "));
		EXPECT_THAT(output, testing::EndsWith("\n0 passed, 1 failed\n"));

		// The project's own folder of cases passes as a whole
		EXPECT_EQ(Run("replay-all " + Quoted(s_sessionFolder), output, &errors), 0) << output << errors;
		EXPECT_THAT(output, testing::EndsWith(" 0 failed\n"));

		// A folder with no case, or none at all, never passes
		std::filesystem::create_directories(directory / "work" / "empty");
		// Without a single case nothing was tested, and that gives 1, so a mistyped or emptied
		// folder can't look like a success in a script.
		EXPECT_EQ(Run("replay-all empty", output, &errors), 1);
		EXPECT_EQ(output, "0 passed, 0 failed\n");
		EXPECT_EQ(errors, "The folder empty holds no .session files\n");
		EXPECT_EQ(Run("replay-all missing", output, &errors), 1);
		EXPECT_THAT(errors, testing::StartsWith("The folder missing can't be read: "));
	}

	TEST_F(SessionCommand, ArgumentsThatACommandDoesNotTakeAreNamedBeforeTheUsage)
	{
		// None of the files named here exist. Exit code 2 with a message about the arguments shows
		// that they are judged before any file is opened; otherwise these cases would give 1 and
		// name a file.
		const struct
		{
			const char* arguments;
			const char* error;
		} cases[]{
			{ "frobnicate x", "unknown command \"frobnicate\"" },
			{ "print", "print takes one file (0 given)" },
			{ "write a.txt", "write takes a source and a file (1 given)" },
			{ "presses", "presses takes one session (0 given)" },
			{ "presses a.session b.session", "presses takes one session (2 given)" },
			{ "presses a.session --expect t", "--expect goes only with replay" },
			{ "timeline a.session", "timeline takes a session and an SVG file (1 given)" },
			{ "timeline a.session b.svg c", "timeline takes a session and an SVG file (3 given)" },
			{ "replay-all", "replay-all takes one folder (0 given)" },
			{ "replay-all cases --partial", "--partial goes only with replay, presses and timeline" },
			{ "replay a.session --bogus", "unknown option \"--bogus\"" },
			{ "replay a.session --expect", "--expect needs a file" },
			{ "replay a.session --expect --partial", "--expect needs a file" },
			{ "replay a.session --table", "--table needs a file" },
			{ "replay a.session --table x --table y", "--table is given twice" },
			{ "replay a.session --partial --partial", "--partial is given twice" },
			{ "replay '--\x1b[2J'", "unknown option \"--\\x1b[2J\"" },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.arguments);
			std::string output, errors;
			EXPECT_EQ(Run(testCase.arguments, output, &errors), 2);
			EXPECT_EQ(output, "");
			const auto lines = SplitLines(errors);
			ASSERT_GE(lines.size(), 2u) << errors;
			EXPECT_EQ(lines[0], std::string("quellon-inputbuffer: ") + testCase.error);
			EXPECT_THAT(lines[1], testing::StartsWith("usage: "));
		}
		// No arguments at all: the usage alone
		std::string output, errors;
		EXPECT_EQ(Run("", output, &errors), 2);
		EXPECT_THAT(errors, testing::StartsWith("usage: "));
	}

	// What the tool writes to standard output, it writes whole or it fails: a full disk, a device
	// that takes nothing and a file size limit each give exit 1 and a sentence
	namespace
	{
		// Shares one check among the tests below: they differ in how standard output fails, and
		// the list of commands and the expected sentence stay the same.
		class FailedOutput : public SessionCommand
		{
		protected:
			// Every command that prints, with the output going to i_output behind i_before
			void ExpectEveryCommandToFail(const std::string& i_before, const std::string& i_output, const std::string& i_reason)
			{
				// The commands that print their result. write and timeline are left out, as their
				// result goes to a file of its own. A new command that prints belongs in this
				// list.
				const std::string commands[] = {
					"check " + Quoted(s_shippedFile),
					"print " + Quoted(s_shippedFile),
					"replay " + Quoted(s_handWrittenSession),
					"replay " + Quoted(s_handWrittenSession) + " --expect " + Quoted(s_handWrittenTranscript),
					"replay-all " + Quoted(s_sessionFolder),
					"presses " + Quoted(s_handWrittenSession),
				};
				for (const auto& command : commands)
				{
					SCOPED_TRACE(command);
					std::string errors;
					EXPECT_EQ(RunWith(i_before, command, i_output, errors), 1);
					// Only the end is compared, so a command may say something else on standard
					// error before it.
					EXPECT_THAT(errors, testing::EndsWith("quellon-inputbuffer: standard output couldn't be written: " + i_reason + "; what it holds is incomplete\n"));
				}
			}
		};
	}

	TEST_F(FailedOutput, OnADeviceThatIsFullOrPastTheFileSizeLimit)
	{
		// Linux's /dev/full accepts being opened and answers each write with "no space left".
		// Output held in a buffer meets that only when it is flushed, so a tool that looked at its
		// single writes alone and not at the last flush would give 0 here.
		ExpectEveryCommandToFail("", "/dev/full", "No space left on device");
		// 16 bytes are fewer than any of the commands prints, so each of them meets the limit.
		ExpectEveryCommandToFail("prlimit --fsize=16 --", "out.txt", "File too large");
	}

	TEST_F(FailedOutput, OnAFullFileSystem)
	{
		// Filled up
		const std::filesystem::path small = directory / "small";
		const cSmallFileSystem fileSystem(small, directory / "mount-errors.txt");
		if (!fileSystem.IsMounted())
		{
			GTEST_SKIP() << fileSystem.GetError();
		}
		// dd is asked for 64 KiB on a file system of 8, so it ends with an error, and that is the
		// aim: its status and its messages are dropped. The next line checks that it wrote at all.
		static_cast<void>(std::system(("dd if=/dev/zero of=" + Quoted(small / "filler") + " bs=1024 count=64 2> /dev/null").c_str()));
		ASSERT_GT(std::filesystem::file_size(small / "filler"), 0u);
		ExpectEveryCommandToFail("", Quoted(small / "out.txt"), "No space left on device");
	}

	TEST_F(SessionCommand, ReplayAllFailsACaseWithoutItsSessionOrWhoseSessionIsNoFile)
	{
		const std::filesystem::path cases = directory / "work" / "cases";
		std::filesystem::create_directories(cases);
		std::filesystem::copy_file(s_handWrittenSession, cases / "a-passes.session");
		std::filesystem::copy_file(s_handWrittenTranscript, cases / "a-passes.transcript");
		// A transcript whose session was renamed, a session that is a link to nothing and a folder
		std::filesystem::copy_file(s_handWrittenTranscript, cases / "b-orphan.transcript");
		// The target doesn't exist, so the link is listed in the folder but can't be opened. It
		// has a transcript, so the missing session is the one thing wrong with it.
		std::filesystem::create_symlink(cases / "gone.session", cases / "c-dangling.session");
		std::filesystem::copy_file(s_handWrittenTranscript, cases / "c-dangling.transcript");
		std::filesystem::create_directories(cases / "d-folder.session");

		std::string output, errors;
		EXPECT_EQ(Run("replay-all cases", output, &errors), 1);
		EXPECT_EQ(output,
			"a-passes.session: passed (50 lines)\n"
			"b-orphan.transcript: no session (b-orphan.session)\n"
			"c-dangling.session: a link that leads nowhere\n"
			"d-folder.session: not a file\n"
			"1 passed, 3 failed\n");
		EXPECT_EQ(errors, "");

		// Only a case that is missing: still a failed case, not an empty folder
		for (const char* name : { "a-passes.session", "a-passes.transcript", "c-dangling.session", "c-dangling.transcript", "d-folder.session" })
		{
			std::filesystem::remove(cases / name);
		}
		// There is no session file left in the folder, yet the answer differs from that for an
		// empty one: the transcript counts as a case, and it failed.
		EXPECT_EQ(Run("replay-all cases", output, &errors), 1);
		EXPECT_EQ(output, "b-orphan.transcript: no session (b-orphan.session)\n0 passed, 1 failed\n");
		EXPECT_EQ(errors, "");
	}

	namespace
	{
		// A session of i_pressCount light attacks, each ended at once, all after the same step: the
		// history line that each attack's end writes grows with every press
		std::string MakeLongHistorySession(const std::string& i_startTable, const unsigned i_pressCount)
		{
			// i_startTable is the beginning of a session up to its "end" line; the key events
			// follow it directly. All presses share step 1, so the session is two steps long
			// however many there are, and the growth comes from the history alone.
			std::string session = i_startTable + "0 key 2\n";
			for (unsigned i = 0; i < i_pressCount; ++i)
			{
				session += "1 key J\n1 key Enter\n";
			}
			return session + "steps 2\n";
		}
	}

	// A session's transcript grows with the square of its presses: the tool holds a line at a time,
	// whatever the transcript's size (here about 120 MB under a limit of 96 MiB of address space)
	TEST_F(SessionCommand, ALongTranscriptIsWrittenAndComparedALineAtATime)
	{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
		constexpr bool isSanitized = true;
#else
		constexpr bool isSanitized = false;
#endif
		if (isSanitized)
		{
			GTEST_SKIP() << "The sanitizers reserve more address space than the limit allows";
		}
		// The launcher is an empty text in an ordinary build. Only where it names an emulator does
		// the test skip itself.
		if (std::string_view(QUELLON_TEST_LAUNCHER).size() > 0)
		{
			GTEST_SKIP() << "The launcher's emulator needs more address space than the limit allows";
		}
		const std::string whole = ReadWholeText(s_handWrittenSession);
		const std::string start = whole.substr(0, whole.find("\nend\n") + 5);
		const std::filesystem::path cases = directory / "work" / "cases";
		std::filesystem::create_directories(cases);
		ASSERT_TRUE(WriteTextFile(cases / "long.session", MakeLongHistorySession(start, 3000)));
		// 100663296 bytes are 96 MiB. The limit stands in front of the tool alone; the shell and
		// cat around it are not bound.
		const std::string limit = "prlimit --as=100663296 --";
		std::string errors;
		ASSERT_EQ(RunWith(limit, "replay cases/long.session", "cases/long.transcript", errors), 0) << errors;
		EXPECT_EQ(errors, "");
		const auto size = std::filesystem::file_size(cases / "long.transcript");
		// The limit shows something only while the transcript is about as large as the memory that
		// is allowed. If the history lines ever get shorter, this check says that the number of
		// presses has to go up.
		EXPECT_GT(size, 100'000'000u);
		std::string output;
		EXPECT_EQ(RunWith(limit, "replay cases/long.session --expect cases/long.transcript", "../tool-output.txt", errors), 0) << errors;
		EXPECT_EQ(ReadWholeText(directory / "tool-output.txt"), "The transcript matches cases/long.transcript (15001 lines)\n");
		EXPECT_EQ(RunWith(limit, "replay-all cases", "../tool-output.txt", errors), 0) << errors;
		EXPECT_EQ(ReadWholeText(directory / "tool-output.txt"), "long.session: passed (15001 lines)\n1 passed, 0 failed\n");
		// Its last line changed: found at its place
		std::filesystem::resize_file(cases / "long.transcript", size - 2);
		EXPECT_EQ(RunWith(limit, "replay cases/long.session --expect cases/long.transcript", "../tool-output.txt", errors), 1) << errors;
		EXPECT_THAT(ReadWholeText(directory / "tool-output.txt"), testing::StartsWith("The transcript differs from cases/long.transcript at line 15001:\n"));
	}

	// Each case's line is out before the next case is read, so a run cut short keeps what it judged:
	// here the next case's transcript is a pipe that gets its text only once the first line is out
	TEST_F(SessionCommand, ReplayAllPrintsEachCasesLineBeforeItGoesOn)
	{
		const std::filesystem::path cases = directory / "work" / "cases";
		std::filesystem::create_directories(cases);
		std::filesystem::copy_file(s_handWrittenSession, cases / "a-passes.session");
		std::filesystem::copy_file(s_handWrittenTranscript, cases / "a-passes.transcript");
		std::filesystem::copy_file(s_handWrittenSession, cases / "b-piped.session");
		// A FIFO in place of the second transcript holds the tool there: whoever opens it to read
		// waits until somebody opens it to write. That gives the test time to look at what has
		// been printed.
		ASSERT_EQ(mkfifo((cases / "b-piped.transcript").c_str(), 0600), 0);

		// With exec the shell turns into the command and leaves no process in between, so the
		// child that waitpid waits for is the one that does the work.
		const std::string command = "cd " + Quoted(directory / "work") + " && exec " + s_toolCommand + " replay-all cases > ../tool-output.txt 2> ../tool-errors.txt";
		const pid_t child = fork();
		ASSERT_NE(child, -1);
		if (child == 0)
		{
			execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
			// Reached only if the shell could not be started. _exit leaves at once; exit would
			// flush output buffers and run clean-up that belong to the test process, of which the
			// child is a copy.
			_exit(127);
		}
		const std::string firstLine = "a-passes.session: passed (50 lines)\n";
		int status = 0;
		bool hasEnded = false;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		// Looks every 10 milliseconds until the output is exactly the first line, the tool has
		// ended or 60 seconds have gone by. WNOHANG lets waitpid return at once while the tool
		// still runs; once it has ended, its status has been collected and must not be waited for
		// again, which hasEnded records.
		while (ReadWholeText(directory / "tool-output.txt") != firstLine && std::chrono::steady_clock::now() < deadline)
		{
			if (waitpid(child, &status, WNOHANG) == child)
			{
				hasEnded = true;
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		EXPECT_FALSE(hasEnded) << "The tool ended before its first line was out: " << ReadWholeText(directory / "tool-output.txt");
		EXPECT_EQ(ReadWholeText(directory / "tool-output.txt"), firstLine);
		if (!hasEnded)
		{
			// The pipe's writer: the tool reads it once it is opened
			{
				// Opening waits until the tool has opened its end. The inner braces matter: the
				// tool sees the end of the transcript when this stream is closed, and with the
				// stream still open the waitpid below would wait for the tool while the tool waits
				// for more text.
				std::ofstream pipe(cases / "b-piped.transcript", std::ios::binary);
				pipe << ReadWholeText(s_handWrittenTranscript);
			}
			ASSERT_EQ(waitpid(child, &status, 0), child);
		}
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ReadWholeText(directory / "tool-errors.txt");
		EXPECT_EQ(ReadWholeText(directory / "tool-output.txt"), firstLine + "b-piped.session: passed (50 lines)\n2 passed, 0 failed\n");
	}

	// The tool's work needs no folder of its own: no TMPDIR, and nothing left in it
	TEST_F(SessionCommand, NoCommandNeedsOrLeavesATemporaryFolder)
	{
		// Each command runs twice: with a TMPDIR that doesn't exist, where a temporary file would
		// fail, and with an empty folder, where one that was left would be seen.
		std::filesystem::create_directories(directory / "temporary");
		const std::string commands[] = {
			"check " + Quoted(s_shippedFile),
			"print " + Quoted(s_shippedFile),
			"replay " + Quoted(s_handWrittenSession) + " --expect " + Quoted(s_handWrittenTranscript),
			"replay-all " + Quoted(s_sessionFolder),
			"presses " + Quoted(s_handWrittenSession),
			"timeline " + Quoted(s_handWrittenSession) + " out.svg",
		};
		for (const auto& command : commands)
		{
			SCOPED_TRACE(command);
			std::string errors;
			EXPECT_EQ(RunWith("TMPDIR=/nonexistent", command, "/dev/null", errors), 0) << errors;
			EXPECT_EQ(errors, "");
			EXPECT_EQ(RunWith("TMPDIR=" + Quoted(directory / "temporary"), command, "/dev/null", errors), 0) << errors;
			EXPECT_TRUE(std::filesystem::is_empty(directory / "temporary"));
		}
		// The loader's messages, which the log once carried, are still the tool's
		WriteFileBytes(Work("short.inputbuffer"), { 1, 2, 3 });
		std::string errors;
		EXPECT_EQ(RunWith("TMPDIR=/nonexistent", "check short.inputbuffer", "../tool-output.txt", errors), 1);
		EXPECT_EQ(ReadWholeText(directory / "tool-output.txt"), "The input buffer file short.inputbuffer is only 3 bytes, which is too small to be an input buffer\n");
		EXPECT_FALSE(std::filesystem::exists(Work("quellon.log")));
	}

	// An expected transcript that is a pipe, as a shell's <(...) gives it, is read as a file
	TEST_F(SessionCommand, TheExpectedTranscriptMayBeAPipe)
	{
		std::string errors;
		// A pipe has no size and can't be read a second time, so this works only if the tool takes
		// the expected text in one pass from start to end.
		EXPECT_EQ(RunWith("cat " + Quoted(s_handWrittenTranscript) + " |", "replay " + Quoted(s_handWrittenSession) + " --expect /dev/stdin", "../tool-output.txt", errors), 0)
			<< errors;
		EXPECT_EQ(ReadWholeText(directory / "tool-output.txt"), "The transcript matches /dev/stdin (50 lines)\n");
		EXPECT_EQ(errors, "");
		// A folder is no transcript
		EXPECT_EQ(RunWith("", "replay " + Quoted(s_handWrittenSession) + " --expect .", "../tool-output.txt", errors), 1);
		EXPECT_EQ(errors, "\".\": the expected transcript can't be read (a folder)\n");
	}
}

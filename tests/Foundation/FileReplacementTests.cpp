#include "Engine/Foundation/FileReplacement.h"

#include "Engine/Platform/PlatformName.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace
{
	using namespace quellon;
	using Tests::cTestDirectory;
	namespace fs = std::filesystem;

	// The names in the current folder, so a temporary file left behind shows
	std::set<std::string> ListFolder(const fs::path& i_folder = ".")
	{
		// A set, because directory iteration has no fixed order and the listings are compared as a
		// whole.
		std::set<std::string> names;
		for (const auto& entry : fs::directory_iterator(i_folder))
		{
			names.insert(entry.path().filename().string());
		}
		return names;
	}

	TEST(ReplaceWholeFile, PutsTheBytesInAFileOfItsOwnWhateverHadTheName)
	{
		struct sCase
		{
			const char* name;
			// Makes what has the name "table" before the replacement
			void (*prepare)();
		};
		const sCase cases[] = {
			{ "nothing", [] {} },
			{ "a longer file", [] { TestSupport::WriteTextFile("table", "the old contents, longer than the new ones\n"); } },
#ifndef _WIN32
			// The installed file behind the link stays as it was
			{ "a link to a file", [] {
				TestSupport::WriteTextFile("elsewhere/installed", "installed\n");
				fs::create_symlink("elsewhere/installed", "table");
			} },
			{ "a dangling link", [] { fs::create_symlink("elsewhere/missing", "table"); } },
#endif
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.name);
			// Made anew for each case and before its preparation, so no "table" from an earlier
			// case is found.
			const cTestDirectory directory;
			c.prepare();
			// Taken after the preparation, so it holds what the case itself made, such as
			// "elsewhere".
			const std::set<std::string> before = ListFolder();
			// The length is given because the text has a zero byte inside: 3 + 1 + 5 + 1 = 10
			// bytes, where a plain literal would end after "new". The empty second contents
			// replace the file that the first pass wrote.
			for (const std::string& contents : { std::string("new\0bytes\n", 10), std::string() })
			{
				std::string errorMessage = "untouched";
				ASSERT_EQ(Files::ReplaceWholeFile("table", contents.data(), static_cast<std::uint32_t>(contents.size()), &errorMessage),
					ResultCodes::Success);
				EXPECT_EQ(errorMessage, "untouched");
				// Looks at the name itself without following it, so writing through the link would
				// show here.
				EXPECT_FALSE(fs::is_symlink("table"));
				EXPECT_EQ(TestSupport::ReadWholeText("table"), contents);
			}
			std::set<std::string> after = before;
			// Adds the name only where nothing had it before; in the other cases the set stays the
			// same.
			after.insert("table");
			EXPECT_EQ(ListFolder(), after);
			if (fs::exists("elsewhere/installed"))
			{
				EXPECT_EQ(TestSupport::ReadWholeText("elsewhere/installed"), "installed\n");
				// A temporary file made beside the link's target and left there would show here.
				EXPECT_EQ(ListFolder("elsewhere"), std::set<std::string>{ "installed" });
			}
		}
	}

	TEST(ReplaceWholeFile, AFileInAnotherFolderIsWrittenBesideIt)
	{
		const cTestDirectory directory;
		fs::create_directory("sub");
		ASSERT_EQ(Files::ReplaceWholeFile("sub/table", "abc", 3), ResultCodes::Success);
		EXPECT_EQ(TestSupport::ReadWholeText("sub/table"), "abc");
		EXPECT_EQ(ListFolder("sub"), std::set<std::string>{ "table" });
	}

#ifndef _WIN32
	// Linux's own failures; nothing at the path changes and no temporary file stays
	TEST(ReplaceWholeFile, FailuresNameTheFileAndTheReasonAndLeaveNothing)
	{
		const cTestDirectory directory;
		fs::create_directory("folder");
		TestSupport::WriteTextFile("folder/inside", "kept\n");
		TestSupport::WriteTextFile("plain", "kept\n");
		ASSERT_EQ(::mkfifo("fifo", 0644), 0);
		fs::create_symlink("fifo", "fifo-link");
		// A device of the test's own, never the system's /dev/null, which a fault would replace for
		// the whole machine; only root may make one, and a symbolic link to /dev/null stands in else
		const bool isNullADevice = ::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)) == 0;
		if (!isNullADevice)
		{
			fs::create_symlink("/dev/null", "null");
		}

		struct sCase
		{
			const char* path;
			const char* message;
		};
		const sCase cases[] = {
			{ "no-folder/table", QUELLON_PLATFORM_NAME " failed to create the file \"no-folder/\\.table\\.[0-9]+\\.tmp\" to replace \"no-folder/table\": No such file or directory" },
			{ "plain/table", QUELLON_PLATFORM_NAME " failed to create the file \"plain/\\.table\\.[0-9]+\\.tmp\" to replace \"plain/table\": Not a directory" },
			{ "folder", "The file \"folder\" can't be written: it is a folder" },
			// Neither is written to, and neither becomes a regular file; the FIFO has no reader, so a
			// write would wait forever
			{ "fifo", "The file \"fifo\" can't be written: it is not a regular file \\(a device, a FIFO or a socket\\)" },
			{ "fifo-link", "The file \"fifo-link\" can't be written: it is not a regular file \\(a link to a device, a FIFO or a socket\\)" },
			{ "null", "The file \"null\" can't be written: it is not a regular file \\((a link to )?a device, a FIFO or a socket\\)" },
			{ "", "The file \"\" can't be written: Invalid argument" },
		};
		const std::set<std::string> before = ListFolder();
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.path);
			std::string errorMessage;
			EXPECT_EQ(Files::ReplaceWholeFile(c.path, "new", 3, &errorMessage), ResultCodes::Failure);
			EXPECT_TRUE(std::regex_match(errorMessage, std::regex(c.message))) << errorMessage;
			EXPECT_EQ(Files::ReplaceWholeFile(c.path, "new", 3), ResultCodes::Failure);
		}
		EXPECT_EQ(ListFolder(), before);
		EXPECT_EQ(ListFolder("folder"), std::set<std::string>{ "inside" });
		EXPECT_EQ(TestSupport::ReadWholeText("plain"), "kept\n");
		EXPECT_TRUE(fs::is_fifo("fifo"));
		EXPECT_TRUE(fs::is_character_file("null"));
		EXPECT_EQ(fs::is_symlink("null"), !isNullADevice);
		EXPECT_TRUE(fs::is_symlink("fifo-link"));
	}
#endif
}

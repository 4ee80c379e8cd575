// The Debian package that cpack made from this build (the quellon_make_package case), as a user
// gets it: checked by lintian and desktop-file-validate, unpacked with dpkg -x into a scratch root,
// and its launcher started by an ordinary user from an unrelated folder on an X display

#include "tests/Support/EndToEndTest.h"
#include "tests/Support/LogExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;

	// Generous, for a software renderer on a busy machine
	constexpr std::uint32_t s_endTimeout = 15000;
	constexpr std::uint32_t s_toolTimeout = 240000;
	// Who runs the installed program when the tests run as root
	constexpr unsigned s_userId = 65534;

	std::string FindPackage()
	{
		std::error_code error;
		for (const auto& entry : fs::directory_iterator(QUELLON_PACKAGE_DIR, error))
		{
			const std::string name = entry.path().filename().string();
			if ((name.rfind("quellon_", 0) == 0) && entry.path().extension() == ".deb")
			{
				return entry.path().string();
			}
		}
		return {};
	}

	struct sCommand
	{
		std::string path;
		std::vector<std::string> arguments;
	};

	// The working folder is a scratch folder that holds the unpacked package and the user's home
	class PackageTest : public cEndToEndTest
	{
	protected:
		PackageTest() : cEndToEndTest({ .isDataLinked = false }) {}

		void SetUp() override
		{
			ASSERT_NO_FATAL_FAILURE(cEndToEndTest::SetUp());
			m_package = FindPackage();
			ASSERT_FALSE(m_package.empty()) << "no quellon_*.deb in " << QUELLON_PACKAGE_DIR;
			// The scratch folder is the test's; the user needs to reach the root and the home in it
			ASSERT_EQ(chmod(GetDirectory().c_str(), 0755), 0);
			m_root = GetDirectory() + "/root";
			const auto unpacked = RunProgram("/usr/bin/dpkg-deb", GetDirectory(), s_toolTimeout, { "-x", m_package, m_root });
			ASSERT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
			m_home = GetDirectory() + "/home";
			ASSERT_TRUE(MakeUsersFolder(m_home, 0700));
		}

		// A folder that belongs to the user who runs the program
		static bool MakeUsersFolder(const std::string& i_path, const mode_t i_mode)
		{
			return (mkdir(i_path.c_str(), i_mode) == 0) && ((geteuid() != 0) || (chown(i_path.c_str(), s_userId, s_userId) == 0));
		}

		// i_program run as an ordinary user (this one, or nobody when the tests run as root), with a
		// clean environment that holds the display, PATH and i_environment
		static sCommand AsUser(const std::string& i_program, const std::vector<std::string>& i_environment, const std::vector<std::string>& i_arguments = {})
		{
			sCommand command{ "/usr/bin/env", {} };
			if (geteuid() == 0)
			{
				const std::string id = std::to_string(s_userId);
				command = { "/usr/bin/setpriv", { "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", "/usr/bin/env" } };
			}
			command.arguments.push_back("-i");
			for (const char* const name : { "DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER" })
			{
				if (const char* const value = std::getenv(name))
				{
					command.arguments.push_back(std::string(name) + "=" + value);
				}
			}
			command.arguments.push_back("PATH=/usr/bin:/bin");
			command.arguments.insert(command.arguments.end(), i_environment.begin(), i_environment.end());
			command.arguments.push_back(i_program);
			command.arguments.insert(command.arguments.end(), i_arguments.begin(), i_arguments.end());
			return command;
		}

		std::string Launcher() const { return m_root + "/usr/bin/quellon"; }

		// Starts the launcher from / as the user, waits for the game's window and the loop's first
		// status line, presses each key (and waits for the title to show the text given with it),
		// then Escape; the program must end with 0
		void PlayAndEscape(const std::vector<std::pair<std::int32_t, std::string>>& i_keys, std::uint32_t* o_width = nullptr,
			std::uint32_t* o_height = nullptr)
		{
			const sCommand command = AsUser(Launcher(), { "HOME=" + m_home });
			cChildProcess program;
			ASSERT_TRUE(program.Start(command.path, "/", command.arguments)) << program.GetStartError();
			const tWindowId window = m_x11.WaitForWindowByClass(GameWindowClass, StartTimeoutMilliseconds);
			ASSERT_NE(window, 0u) << program.GetStandardError();
			ASSERT_TRUE(WaitUntil([&] { return m_x11.GetTitle(window).value_or("").rfind("Input Buffering", 0) == 0; }, StartTimeoutMilliseconds))
				<< program.GetStandardError();
			if (o_width && o_height)
			{
				ASSERT_TRUE(m_x11.GetClientSize(window, *o_width, *o_height));
			}
			ASSERT_TRUE(m_x11.FocusForKeys(window));
			for (const auto& [key, title] : i_keys)
			{
				if (title.empty())
				{
					// A key that changes no title is held while E changes one (expiry): the poll that
					// reads E reads the held key too, so the key has been acted on by then
					const std::string before = m_x11.GetTitle(window).value_or("");
					ASSERT_TRUE(m_x11.PressKey(key));
					ASSERT_TRUE(m_x11.PressKey('E'));
					const bool isSeen = WaitUntil([&] { return m_x11.GetTitle(window).value_or(before) != before; }, s_endTimeout);
					ASSERT_TRUE(m_x11.ReleaseKey('E'));
					ASSERT_TRUE(m_x11.ReleaseKey(key));
					EXPECT_TRUE(isSeen) << "title: " << before;
					continue;
				}
				// Held until the title follows, as a player would: on a busy machine one frame can
				// take longer than any fixed tap
				ASSERT_TRUE(m_x11.PressKey(key));
				const bool hasTitle = WaitUntil([&] { return m_x11.GetTitle(window).value_or("").find(title) != std::string::npos; }, s_endTimeout);
				ASSERT_TRUE(m_x11.ReleaseKey(key));
				EXPECT_TRUE(hasTitle) << "title: " << m_x11.GetTitle(window).value_or("(none)") << "\nexpected in it: " << title;
			}
			// Held until the program has ended: it ends on the first poll that sees the key
			ASSERT_TRUE(m_x11.PressKey(EscapeKey));
			const bool hasEnded = program.WaitForExit(s_endTimeout);
			ASSERT_TRUE(m_x11.ReleaseKey(EscapeKey));
			ASSERT_TRUE(hasEnded);
			EXPECT_EQ(program.GetExitCode(), 0) << program.GetStandardError();
		}

		std::string m_package, m_root, m_home;
	};

	TEST_F(PackageTest, LintianFindsNoErrorsAndTheDependenciesAreTheBinariesOwn)
	{
		const auto lintian = RunProgram("/usr/bin/lintian", GetDirectory(), s_toolTimeout, { "--no-cfg", m_package });
		ASSERT_TRUE(lintian.isStarted) << lintian.startError;
		// The warnings are for the record
		std::printf("lintian:\n%s%s", lintian.standardOutput.c_str(), lintian.standardError.c_str());
		EXPECT_EQ(lintian.standardOutput.find("E: "), std::string::npos);
		EXPECT_EQ(lintian.exitCode, 0);

		// dpkg-shlibdeps found what the program and the tool link
		const auto fields = RunProgram("/usr/bin/dpkg-deb", GetDirectory(), s_toolTimeout, { "-f", m_package, "Package", "Depends" });
		ASSERT_EQ(fields.exitCode, 0) << fields.standardError;
		for (const char* const library : { "Package: quellon", "libc6", "libstdc++6", "libx11-6", "libglx0", "liblua5.4-0" })
		{
			EXPECT_NE(fields.standardOutput.find(library), std::string::npos) << library << " not in:\n" << fields.standardOutput;
		}
	}

	TEST_F(PackageTest, TheDesktopEntryIsValidAndItsCommandAndIconsAreInstalled)
	{
		const std::string entry = m_root + "/usr/share/applications/quellon.desktop";
		const auto validation = RunProgram("/usr/bin/desktop-file-validate", GetDirectory(), s_toolTimeout, { entry });
		ASSERT_TRUE(validation.isStarted) << validation.startError;
		EXPECT_EQ(validation.exitCode, 0);
		EXPECT_EQ(validation.standardOutput + validation.standardError, "");

		const auto lines = ReadTextLines(entry).value_or(std::vector<std::string>{});
		EXPECT_NE(std::find(lines.begin(), lines.end(), "Exec=quellon"), lines.end());
		EXPECT_NE(std::find(lines.begin(), lines.end(), "Icon=quellon"), lines.end());
		EXPECT_EQ(access((m_root + "/usr/bin/quellon").c_str(), X_OK), 0);
		EXPECT_EQ(access((m_root + "/usr/bin/quellon-inputbuffer").c_str(), X_OK), 0);
		// Each size of the theme: a PNG whose header says that size
		for (const unsigned size : { 16u, 24u, 32u, 48u, 256u })
		{
			const std::string path = m_root + "/usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/quellon.png";
			std::ifstream stream(path, std::ios::binary);
			unsigned char header[24] = {};
			ASSERT_TRUE(stream.read(reinterpret_cast<char*>(header), sizeof(header))) << path;
			EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG") << path;
			const unsigned width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
			const unsigned height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
			EXPECT_EQ(width, size) << path;
			EXPECT_EQ(height, size) << path;
		}
	}

	TEST_F(PackageTest, TheLauncherRunsTheProgramInTheUsersFolderWhereTheLogAndTheSettingsLive)
	{
		const std::string folder = m_home + "/.local/share/quellon";
		// First start: the folder is made with links to the installed data; the keys reach the rules
		ASSERT_NO_FATAL_FAILURE(PlayAndEscape({ { '2', "Mode: Attacking" }, { 'J', "" } }));
		const auto firstLog = ReadTextLines(folder + "/quellon.log");
		ASSERT_TRUE(firstLog.has_value()) << "no log in " << folder;
		ExpectLineStartsInOrder(*firstLog, { "The user settings file \"settings.ini\" doesn't exist. Using default settings instead.",
			"Set main window resolution to 1280 x 960",
			"Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)",
			"LightAttack waits for the attack to end (buffered: LightAttack)" });
		ASSERT_FALSE(firstLog->empty());
		EXPECT_EQ(firstLog->back(), "Closing log file");
		struct stat logStatus = {};
		ASSERT_EQ(stat((folder + "/quellon.log").c_str(), &logStatus), 0);
		EXPECT_EQ(logStatus.st_uid, (geteuid() == 0) ? s_userId : geteuid());
		const std::string teapot = "/data/Meshes/teapot.mesh";
		EXPECT_TRUE(fs::is_symlink(folder + teapot));
		EXPECT_TRUE(fs::equivalent(folder + teapot, m_root + "/usr/share/quellon" + teapot));
		EXPECT_FALSE(fs::exists(m_root + "/usr/lib/quellon/quellon.log"));

		// Second start: the user's settings.ini, and a table of the user's own made with the installed
		// tool in place of the link, which the launcher leaves alone
		ASSERT_TRUE(WriteTextFile(folder + "/settings.ini", "resolutionWidth = 800\nresolutionHeight = 600\n"));
		ASSERT_TRUE(WriteTextFile(m_home + "/mine.txt",
			"capacity 3\nduplicates no\n"
			"input LightAttack window 0.8 priority 1\ninput HeavyAttack window 1.0 priority 2\ninput Dodge window 0.5 priority 3\n"));
		const std::string table = folder + "/data/InputBuffers/combat.inputbuffer";
		ASSERT_TRUE(fs::remove(table));
		const sCommand tool = AsUser(m_root + "/usr/bin/quellon-inputbuffer", { "HOME=" + m_home }, { "write", m_home + "/mine.txt", table });
		const auto written = RunProgram(tool.path, "/", s_toolTimeout, tool.arguments);
		ASSERT_EQ(written.exitCode, 0) << written.standardOutput << written.standardError;

		std::uint32_t width = 0, height = 0;
		ASSERT_NO_FATAL_FAILURE(PlayAndEscape({}, &width, &height));
		EXPECT_EQ(width, 800u);
		EXPECT_EQ(height, 600u);
		const auto secondLog = ReadTextLines(folder + "/quellon.log").value_or(std::vector<std::string>{});
		ExpectLineStartsInOrder(secondLog, { "User settings defined resolution width of 800", "User settings defined resolution height of 600",
			"Set main window resolution to 800 x 600", "There is no input named \"Jump\" in the input buffer" });
		EXPECT_FALSE(fs::is_symlink(table));
	}

	TEST_F(PackageTest, TheLauncherPassesItsArgumentsOnAsTheyAreAndKeepsTheUsersOwnFiles)
	{
		// In the program's place, a script that tells where it runs and what it got
		const std::string program = m_root + "/usr/lib/quellon/quellon";
		ASSERT_TRUE(fs::remove(program));
		ASSERT_TRUE(WriteTextFile(program, "#!/bin/sh\npwd\nfor argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done\n"));
		ASSERT_EQ(chmod(program.c_str(), 0755), 0);
		const std::string data = m_home + "/data home";
		ASSERT_TRUE(MakeUsersFolder(data, 0755));
		// A file of the user's own stays; a link to another installation is pointed at this one
		ASSERT_TRUE(MakeUsersFolder(data + "/quellon", 0755));
		ASSERT_TRUE(MakeUsersFolder(data + "/quellon/data", 0755));
		ASSERT_TRUE(MakeUsersFolder(data + "/quellon/data/Meshes", 0755));
		ASSERT_TRUE(WriteTextFile(data + "/quellon/data/Meshes/teapot.mesh", "mine\n"));
		fs::create_symlink("/nowhere/marker.mesh", data + "/quellon/data/Meshes/marker.mesh");

		const sCommand command = AsUser(Launcher(), { "HOME=" + m_home, "XDG_DATA_HOME=" + data }, { "two words", "", "--flag", "*", "$HOME" });
		const auto result = RunProgram(command.path, "/", s_endTimeout, command.arguments);
		EXPECT_EQ(result.exitCode, 0) << result.standardError;
		EXPECT_EQ(result.standardOutput, data + "/quellon\n[two words]\n[]\n[--flag]\n[*]\n[$HOME]\n");
		EXPECT_EQ(ReadTextLines(data + "/quellon/data/Meshes/teapot.mesh"), std::vector<std::string>{ "mine" });
		EXPECT_TRUE(fs::equivalent(data + "/quellon/data/Meshes/marker.mesh", m_root + "/usr/share/quellon/data/Meshes/marker.mesh"));
	}

	// The launcher can't make the user's folder: its message, exit code 1, and no program started
	struct sFailureCase
	{
		const char* name;
		// @ stands for a scratch folder of the user's; "locked" there can't be written to, "file" is a file
		std::vector<std::string> environment;
		std::string folder;
	};

	void PrintTo(const sFailureCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class LauncherFailureTest : public PackageTest, public ::testing::WithParamInterface<sFailureCase> {};

	TEST_P(LauncherFailureTest, SaysWhichFolderItCantMakeAndEndsWithOne)
	{
		const std::string place = m_home;
		ASSERT_TRUE(WriteTextFile(place + "/file", "not a folder\n"));
		ASSERT_EQ(mkdir((place + "/locked").c_str(), 0555), 0);
		const auto Expand = [&](std::string i_text)
		{
			const auto at = i_text.find('@');
			return (at == std::string::npos) ? i_text : i_text.replace(at, 1, place);
		};
		std::vector<std::string> environment;
		for (const auto& variable : GetParam().environment)
		{
			environment.push_back(Expand(variable));
		}
		const sCommand command = AsUser(Launcher(), environment);
		const auto result = RunProgram(command.path, "/", s_endTimeout, command.arguments);
		ASSERT_TRUE(result.isStarted) << result.startError;
		EXPECT_EQ(result.exitCode, 1);
		const std::string expected = GetParam().folder.empty()
			? "quellon: neither XDG_DATA_HOME nor HOME is set, so there is no folder for settings.ini and quellon.log\n"
			: "quellon: couldn't make the folder " + Expand(GetParam().folder) + " for settings.ini and quellon.log (mkdir: ";
		EXPECT_EQ(result.standardError.rfind(expected, 0), 0u) << result.standardError;
		EXPECT_EQ(result.standardOutput, "");
		EXPECT_FALSE(fs::exists(place + "/locked/quellon"));
	}

	INSTANTIATE_TEST_SUITE_P(Folders, LauncherFailureTest,
		::testing::Values(
			sFailureCase{ "AFileInTheWay", { "HOME=@", "XDG_DATA_HOME=@/file/data" }, "@/file/data/quellon" },
			sFailureCase{ "AFolderItMayNotWriteTo", { "HOME=@", "XDG_DATA_HOME=@/locked" }, "@/locked/quellon" },
			sFailureCase{ "HomeUnderAFolderItMayNotWriteTo", { "HOME=@/locked" }, "@/locked/.local/share/quellon" },
			sFailureCase{ "NoHomeAndARelativeDataHome", { "XDG_DATA_HOME=relative" }, "" }),
		[](const ::testing::TestParamInfo<sFailureCase>& i_info) { return std::string(i_info.param.name); });
}

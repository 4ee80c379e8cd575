// The Debian package that cpack made from this build (the quellon_make_package case), as a user
// gets it: checked by lintian and desktop-file-validate, unpacked with dpkg -x into a scratch root,
// and its launcher started by an ordinary user from an unrelated folder on an X display; and the
// build installed with cmake --install into a user's own ~/.local

#include "tests/Support/EndToEndTest.h"
#include "tests/Support/LogExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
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

	// How a test starts the game: the launcher (the unpacked package's when empty), the folder it
	// is started from, its arguments
	struct sStart
	{
		std::string launcher, folder = "/";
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
		std::string InstalledData() const { return m_root + "/usr/lib/quellon/data"; }

		// Starts the launcher as the user, waits for the game's window and the loop's first status
		// line, presses each key (and waits for the title to show the text given with it), then
		// Escape until the program ends, which must be with 0
		void PlayAndEscape(const std::vector<std::pair<std::int32_t, std::string>>& i_keys, std::uint32_t* o_width = nullptr,
			std::uint32_t* o_height = nullptr, const sStart& i_start = {})
		{
			const sCommand command = AsUser(i_start.launcher.empty() ? Launcher() : i_start.launcher, { "HOME=" + m_home }, i_start.arguments);
			cChildProcess program;
			ASSERT_TRUE(program.Start(command.path, i_start.folder, command.arguments)) << program.GetStartError();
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
			// Held until the program ends: the loop reads the key's state, and on a busy machine a
			// fixed tap can fall between two of its reads
			ASSERT_TRUE(m_x11.PressKey(EscapeKey));
			const bool hasEnded = program.WaitForExit(s_endTimeout);
			ASSERT_TRUE(m_x11.ReleaseKey(EscapeKey));
			ASSERT_TRUE(hasEnded);
			EXPECT_EQ(program.GetExitCode(), 0) << program.GetStandardError();
		}

		// The tuning recipe of docs/installing.md, run as the user with the installed tools of
		// i_binaries first in PATH: its lines up to "# edit FILE, then", the edit (the Jump input
		// taken out of FILE), and the lines after
		void RunTuningRecipe(const std::string& i_binaries)
		{
			const auto lines = ReadTextLines(std::string(QUELLON_SOURCE_DIR) + "/docs/installing.md");
			ASSERT_TRUE(lines.has_value());
			auto line = std::find_if(lines->begin(), lines->end(),
				[](const std::string& i_line) { return i_line.find("tune the input table of an installed program") != std::string::npos; });
			line = std::find(line, lines->end(), "```sh");
			ASSERT_NE(line, lines->end()) << "no recipe in docs/installing.md";
			std::string before, after, edited;
			for (++line; (line != lines->end()) && (*line != "```"); ++line)
			{
				constexpr std::string_view editLine = "# edit ";
				if (line->starts_with(editLine))
				{
					std::istringstream words(line->substr(editLine.size()));
					words >> edited;
					ASSERT_TRUE(edited.ends_with(",")) << *line;
					edited.pop_back();
					continue;
				}
				(edited.empty() ? before : after) += *line + "\n";
			}
			ASSERT_FALSE(edited.empty()) << "the recipe has no \"# edit FILE, then\" line";
			// Each part in the same folder, as when a person types it
			const auto RunPart = [&](const std::string& i_part, const std::string& i_afterwards)
			{
				const sCommand command = AsUser("/bin/sh", { "HOME=" + m_home, "PATH=" + i_binaries + ":/usr/bin:/bin" },
					{ "-euc", i_part + i_afterwards, "recipe" });
				return RunProgram(command.path, "/", s_toolTimeout, command.arguments);
			};
			const auto first = RunPart(before, "pwd\n");
			ASSERT_EQ(first.exitCode, 0) << before << first.standardError;
			std::string folder = first.standardOutput;
			ASSERT_FALSE(folder.empty());
			folder.pop_back();
			const std::string source = folder + "/" + edited;
			const auto sourceLines = ReadTextLines(source);
			ASSERT_TRUE(sourceLines.has_value()) << source;
			std::string text;
			bool isJumpTakenOut = false;
			for (const auto& sourceLine : *sourceLines)
			{
				if (sourceLine.starts_with("input Jump "))
				{
					isJumpTakenOut = true;
					continue;
				}
				text += sourceLine + "\n";
			}
			ASSERT_TRUE(isJumpTakenOut) << "no Jump input in " << source;
			ASSERT_TRUE(WriteTextFile(source, text));
			const auto second = RunPart("cd '" + folder + "'\n" + after, "");
			ASSERT_EQ(second.exitCode, 0) << after << second.standardOutput << second.standardError;
		}

		// In the program's place, a script that tells where it runs and what it got
		void UseStandInProgram(const std::string& i_program)
		{
			ASSERT_TRUE(fs::remove(i_program));
			ASSERT_TRUE(WriteTextFile(i_program, "#!/bin/sh\npwd\nfor argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done\n"));
			ASSERT_EQ(chmod(i_program.c_str(), 0755), 0);
		}

		std::string m_package, m_root, m_home;
	};

	TEST_F(PackageTest, LintianFindsNoErrorsNorWarningsAndTheDependenciesAreTheBinariesOwn)
	{
		const auto lintian = RunProgram("/usr/bin/lintian", GetDirectory(), s_toolTimeout, { "--no-cfg", m_package });
		ASSERT_TRUE(lintian.isStarted) << lintian.startError;
		// Its notes, if any, are for the record
		std::printf("lintian:\n%s%s", lintian.standardOutput.c_str(), lintian.standardError.c_str());
		EXPECT_EQ(lintian.standardOutput.find("E: "), std::string::npos);
		EXPECT_EQ(lintian.standardOutput.find("W: "), std::string::npos);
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
		const std::string teapot = "/Meshes/teapot.mesh";
		EXPECT_TRUE(fs::is_symlink(folder + "/data" + teapot));
		EXPECT_TRUE(fs::equivalent(folder + "/data" + teapot, InstalledData() + teapot));
		EXPECT_FALSE(fs::exists(m_root + "/usr/lib/quellon/quellon.log"));

		// Second start: the user's settings.ini, and a table of the user's own made by the tuning
		// recipe in place of the link to the installed table, which the user may not write
		ASSERT_TRUE(WriteTextFile(folder + "/settings.ini", "resolutionWidth = 800\nresolutionHeight = 600\n"));
		ASSERT_NO_FATAL_FAILURE(RunTuningRecipe(m_root + "/usr/bin"));
		const std::string table = folder + "/data/InputBuffers/combat.inputbuffer";
		EXPECT_EQ(ReadFileBytes(InstalledData() + "/InputBuffers/combat.inputbuffer"),
			ReadFileBytes(std::string(QUELLON_SOURCE_DIR) + "/data/InputBuffers/combat.inputbuffer"));

		std::uint32_t width = 0, height = 0;
		ASSERT_NO_FATAL_FAILURE(PlayAndEscape({}, &width, &height));
		EXPECT_EQ(width, 800u);
		EXPECT_EQ(height, 600u);
		const auto secondLog = ReadTextLines(folder + "/quellon.log").value_or(std::vector<std::string>{});
		ExpectLineStartsInOrder(secondLog, { "User settings defined resolution width of 800", "User settings defined resolution height of 600",
			"Set main window resolution to 800 x 600", "There is no input named \"Jump\" in the input buffer" });
		EXPECT_FALSE(fs::is_symlink(table));
	}

	TEST_F(PackageTest, TheLauncherPassesItsArgumentsOnAndKeepsTheUsersOwnFilesAndLinks)
	{
		ASSERT_NO_FATAL_FAILURE(UseStandInProgram(m_root + "/usr/lib/quellon/quellon"));
		const std::string data = m_home + "/data home";
		ASSERT_TRUE(MakeUsersFolder(data, 0755));
		const std::string meshes = data + "/quellon/data/Meshes";
		for (const std::string& folder : { data + "/quellon", data + "/quellon/data", meshes, data + "/quellon/data/Dropped" })
		{
			ASSERT_TRUE(MakeUsersFolder(folder, 0755));
		}
		ASSERT_TRUE(WriteTextFile(meshes + "/teapot.mesh", "mine\n"));
		// The user's own links in the Meshes folder, which the launcher didn't make: each stays as it
		// was, wherever it points (into another user's folder at its default place, into another
		// installation, for a file this installation has or lacks)
		const struct
		{
			const char* name;
			const char* link;
		} links[]{
			{ "marker.mesh", "/nowhere/marker.mesh" },
			{ "legend.mesh", "/home/ann/tables/legend.mesh" },
			{ "row_input.mesh", "/opt/older/lib/quellon/data/Meshes/row_input.mesh" },
			{ "row_output.mesh", "/home/bob/.local/share/quellon/data/Meshes/row_output.mesh" },
			{ "dropped.mesh", "/usr/share/quellon/data/Meshes/dropped.mesh" },
			{ "dropped2.mesh", "/opt/other/lib/quellon/data/Meshes/dropped2.mesh" },
		};
		for (const auto& link : links)
		{
			fs::create_symlink(link.link, meshes + "/" + link.name);
		}
		// A folder that the installation doesn't have: the user's link and file there stay
		fs::create_symlink("/usr/share/quellon/data/Dropped/old.mesh", data + "/quellon/data/Dropped/old.mesh");
		ASSERT_TRUE(WriteTextFile(data + "/quellon/data/Dropped/notes.txt", "mine\n"));

		// Files after --record and --replay are where the launcher was started; nothing else changes
		const std::string work = m_home + "/work";
		ASSERT_TRUE(MakeUsersFolder(work, 0755));
		const sCommand command = AsUser(Launcher(), { "HOME=" + m_home, "XDG_DATA_HOME=" + data },
			{ "two words", "", "--flag", "*", "$HOME", "--record", "rel.session", "--replay", "sub/old.session", "--record", "/abs.session", "--replay",
				"--record", "last" });
		const auto result = RunProgram(command.path, work, s_endTimeout, command.arguments);
		EXPECT_EQ(result.exitCode, 0) << result.standardError;
		EXPECT_EQ(result.standardOutput, data + "/quellon\n[two words]\n[]\n[--flag]\n[*]\n[$HOME]\n[--record]\n[" + work + "/rel.session]\n[--replay]\n[" + work
			+ "/sub/old.session]\n[--record]\n[/abs.session]\n[--replay]\n[--record]\n[" + work + "/last]\n");
		EXPECT_EQ(ReadTextLines(meshes + "/teapot.mesh"), std::vector<std::string>{ "mine" });
		for (const auto& link : links)
		{
			SCOPED_TRACE(link.name);
			const std::string path = meshes + "/" + link.name;
			ASSERT_TRUE(fs::is_symlink(path));
			EXPECT_EQ(fs::read_symlink(path).string(), link.link);
		}
		EXPECT_TRUE(fs::is_symlink(data + "/quellon/data/Dropped/old.mesh"));
		EXPECT_TRUE(fs::exists(data + "/quellon/data/Dropped/notes.txt"));

		// Started from /, a relative file is still one path
		const sCommand fromRoot = AsUser(Launcher(), { "HOME=" + m_home, "XDG_DATA_HOME=" + data }, { "--replay", "s.session" });
		EXPECT_EQ(RunProgram(fromRoot.path, "/", s_endTimeout, fromRoot.arguments).standardOutput, data + "/quellon\n[--replay]\n[/s.session]\n");
	}

	// Two installations start in one user's folder. The links that a launcher made are pointed at the
	// installation that starts, and go where it lacks the file; the user's links stay. While a copy
	// runs there (holding the log's lock, or started by a launcher that hasn't ended), a launcher
	// starts its program without touching the links, so the running copy's F5 reloads its own table.
	TEST_F(PackageTest, ALauncherPointsOnlyTheLinksLaunchersMadeAndNotWhileACopyRuns)
	{
		const std::string other = GetDirectory() + "/other";
		const auto copied = RunProgram("/bin/cp", GetDirectory(), s_toolTimeout, { "-a", m_root, other });
		ASSERT_EQ(copied.exitCode, 0) << copied.standardError;
		const std::string otherData = other + "/usr/lib/quellon/data";
		ASSERT_TRUE(WriteTextFile(otherData + "/Meshes/extra.mesh", "the other installation's\n"));
		ASSERT_NO_FATAL_FAILURE(UseStandInProgram(m_root + "/usr/lib/quellon/quellon"));
		// The other installation's program tells where it runs, then (given HOLD) says it runs and
		// waits until the test lets it end
		const std::string otherProgram = other + "/usr/lib/quellon/quellon";
		ASSERT_TRUE(fs::remove(otherProgram));
		ASSERT_TRUE(WriteTextFile(otherProgram, "#!/bin/sh\npwd\n[ -z \"${HOLD:-}\" ] || { : > \"$HOLD.runs\"; read line < \"$HOLD\"; }\n"));
		ASSERT_EQ(chmod(otherProgram.c_str(), 0755), 0);

		const std::string folder = m_home + "/.local/share/quellon";
		const auto RunLauncher = [&](const std::string& i_launcher) {
			const sCommand command = AsUser(i_launcher, { "HOME=" + m_home });
			const auto result = RunProgram(command.path, "/", s_endTimeout, command.arguments);
			EXPECT_EQ(result.exitCode, 0) << result.standardError;
			EXPECT_EQ(result.standardOutput, folder + "\n");
			EXPECT_EQ(result.standardError, "");
		};
		const std::string teapot = folder + "/data/Meshes/teapot.mesh", extra = folder + "/data/Meshes/extra.mesh";
		const std::string othersLauncher = other + "/usr/bin/quellon";
		ASSERT_NO_FATAL_FAILURE(RunLauncher(othersLauncher));
		ASSERT_EQ(fs::read_symlink(teapot).string(), otherData + "/Meshes/teapot.mesh");
		ASSERT_TRUE(fs::is_symlink(extra));
		// The user's own link into the other installation, for a file that this one lacks
		const std::string spare = folder + "/data/Meshes/spare.mesh";
		fs::create_symlink(otherData + "/Meshes/extra.mesh", spare);

		{
			SCOPED_TRACE("a copy holds the log");
			const int log = open((folder + "/quellon.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
			ASSERT_NE(log, -1);
			ASSERT_EQ(flock(log, LOCK_EX | LOCK_NB), 0);
			RunLauncher(Launcher());
			close(log);
			EXPECT_EQ(fs::read_symlink(teapot).string(), otherData + "/Meshes/teapot.mesh");
			EXPECT_TRUE(fs::is_symlink(extra));
		}
		{
			SCOPED_TRACE("a copy that a launcher started runs");
			const std::string hold = m_home + "/hold";
			ASSERT_EQ(mkfifo(hold.c_str(), 0666), 0);
			const sCommand command = AsUser(othersLauncher, { "HOME=" + m_home, "HOLD=" + hold });
			cChildProcess running;
			ASSERT_TRUE(running.Start(command.path, "/", command.arguments)) << running.GetStartError();
			ASSERT_TRUE(WaitUntil([&] { return fs::exists(hold + ".runs"); }, s_endTimeout)) << running.GetStandardError();
			RunLauncher(Launcher());
			EXPECT_EQ(fs::read_symlink(teapot).string(), otherData + "/Meshes/teapot.mesh");
			EXPECT_TRUE(fs::is_symlink(extra));
			std::ofstream(hold) << "end\n";
			ASSERT_TRUE(running.WaitForExit(s_endTimeout));
			EXPECT_EQ(running.GetExitCode(), 0) << running.GetStandardError();
		}

		// None runs: the launchers' links are this installation's, the user's stays
		ASSERT_NO_FATAL_FAILURE(RunLauncher(Launcher()));
		EXPECT_EQ(fs::read_symlink(teapot).string(), InstalledData() + "/Meshes/teapot.mesh");
		EXPECT_FALSE(fs::is_symlink(extra));
		EXPECT_EQ(fs::read_symlink(spare).string(), otherData + "/Meshes/extra.mesh");
		// A link of the user's own that takes a launcher's place is the user's from then on
		ASSERT_TRUE(fs::remove(teapot));
		fs::create_symlink(otherData + "/Meshes/teapot.mesh", teapot);
		ASSERT_NO_FATAL_FAILURE(RunLauncher(Launcher()));
		EXPECT_EQ(fs::read_symlink(teapot).string(), otherData + "/Meshes/teapot.mesh");
	}

	// Launchers started at once on a first run (a double click in the menu) both start, and the
	// folder they make is whole
	TEST_F(PackageTest, TwoFirstStartsAtOnceBothStart)
	{
		ASSERT_NO_FATAL_FAILURE(UseStandInProgram(m_root + "/usr/lib/quellon/quellon"));
		for (int round = 0; round < 20; ++round)
		{
			SCOPED_TRACE("round " + std::to_string(round));
			const std::string home = m_home + "/" + std::to_string(round);
			ASSERT_TRUE(MakeUsersFolder(home, 0700));
			const sCommand command = AsUser(Launcher(), { "HOME=" + home });
			cChildProcess first, second;
			ASSERT_TRUE(first.Start(command.path, "/", command.arguments)) << first.GetStartError();
			ASSERT_TRUE(second.Start(command.path, "/", command.arguments)) << second.GetStartError();
			for (cChildProcess* const launcher : { &first, &second })
			{
				ASSERT_TRUE(launcher->WaitForExit(s_endTimeout));
				EXPECT_EQ(launcher->GetExitCode(), 0) << launcher->GetStandardError();
				EXPECT_EQ(launcher->GetStandardOutput(), home + "/.local/share/quellon\n");
				EXPECT_EQ(launcher->GetStandardError(), "");
			}
			const std::string folder = home + "/.local/share/quellon/data";
			for (const auto& entry : fs::recursive_directory_iterator(InstalledData()))
			{
				if (!entry.is_directory())
				{
					const std::string relative = fs::relative(entry.path(), InstalledData()).string();
					EXPECT_TRUE(fs::is_symlink(folder + "/" + relative) && fs::equivalent(folder + "/" + relative, entry.path())) << relative;
				}
			}
			// Nothing of the links' making is left
			for (const auto& entry : fs::recursive_directory_iterator(folder))
			{
				EXPECT_EQ(entry.path().string().find(".link"), std::string::npos) << entry.path();
			}
		}
	}

	// cmake --install into the user's own ~/.local (README's example), as that user: the user's
	// folder ~/.local/share/quellon stays apart from the installation, a session recorded with a
	// relative name lands where the launcher was started, and the tuning recipe tunes the user's
	// table while the installed one stays as installed
	TEST_F(PackageTest, AnInstallIntoTheUsersLocalFolderKeepsTheUsersFolderApart)
	{
		const std::string local = m_home + "/.local";
		const auto installed = RunProgram("/usr/bin/env", GetDirectory(), s_toolTimeout,
			{ "--unset=DESTDIR", QUELLON_CMAKE_COMMAND, "--install", QUELLON_BINARY_DIR, "--prefix", local });
		ASSERT_EQ(installed.exitCode, 0) << installed.standardOutput << installed.standardError;
		// The user's own installation
		if (geteuid() == 0)
		{
			ASSERT_EQ(lchown(local.c_str(), s_userId, s_userId), 0);
			for (const auto& entry : fs::recursive_directory_iterator(local))
			{
				ASSERT_EQ(lchown(entry.path().c_str(), s_userId, s_userId), 0) << entry.path();
			}
		}
		const std::string work = m_home + "/work";
		ASSERT_TRUE(MakeUsersFolder(work, 0755));
		ASSERT_NO_FATAL_FAILURE(PlayAndEscape({ { '2', "Mode: Attacking" } }, nullptr, nullptr, { local + "/bin/quellon", work, { "--record", "rel.session" } }));
		const std::string folder = local + "/share/quellon";
		const auto session = ReadTextLines(work + "/rel.session");
		ASSERT_TRUE(session.has_value()) << "no session in " << work;
		ASSERT_FALSE(session->empty());
		EXPECT_EQ(session->back().rfind("steps ", 0), 0u) << session->back();
		EXPECT_FALSE(fs::exists(folder + "/rel.session"));
		const std::string table = "/InputBuffers/combat.inputbuffer";
		const std::string installedTable = local + "/lib/quellon/data" + table;
		EXPECT_TRUE(fs::equivalent(folder + "/data" + table, installedTable));

		ASSERT_NO_FATAL_FAILURE(RunTuningRecipe(local + "/bin"));
		EXPECT_FALSE(fs::is_symlink(folder + "/data" + table));
		EXPECT_EQ(ReadFileBytes(installedTable), ReadFileBytes(std::string(QUELLON_SOURCE_DIR) + "/data" + table));
		ASSERT_NO_FATAL_FAILURE(PlayAndEscape({}, nullptr, nullptr, { local + "/bin/quellon", work, {} }));
		ExpectLineStartsInOrder(ReadTextLines(folder + "/quellon.log").value_or(std::vector<std::string>{}),
			{ "There is no input named \"Jump\" in the input buffer" });

		// Back to the installed table: the user's file goes, the next start links the installed one
		ASSERT_TRUE(fs::remove(folder + "/data" + table));
		ASSERT_NO_FATAL_FAILURE(UseStandInProgram(local + "/lib/quellon/quellon"));
		const sCommand command = AsUser(local + "/bin/quellon", { "HOME=" + m_home });
		EXPECT_EQ(RunProgram(command.path, work, s_endTimeout, command.arguments).exitCode, 0);
		EXPECT_TRUE(fs::equivalent(folder + "/data" + table, installedTable));
	}

	// The SDK's package, quellon-dev: lintian finds nothing, and an application made with its
	// quellon-new builds against its /usr (unpacked into a scratch root: the test doesn't install
	// into the machine's own /usr)
	TEST_F(PackageTest, TheDevelopmentPackageIsCleanAndAnApplicationBuildsAgainstIt)
	{
		std::string package;
		for (const auto& entry : fs::directory_iterator(QUELLON_PACKAGE_DIR))
		{
			if (entry.path().filename().string().rfind("quellon-dev_", 0) == 0)
			{
				package = entry.path().string();
			}
		}
		ASSERT_FALSE(package.empty()) << "no quellon-dev_*.deb in " << QUELLON_PACKAGE_DIR;
		const auto lintian = RunProgram("/usr/bin/lintian", GetDirectory(), s_toolTimeout, { "--no-cfg", package });
		ASSERT_TRUE(lintian.isStarted) << lintian.startError;
		std::printf("lintian:\n%s%s", lintian.standardOutput.c_str(), lintian.standardError.c_str());
		EXPECT_EQ(lintian.standardOutput.find("E: "), std::string::npos);
		EXPECT_EQ(lintian.standardOutput.find("W: "), std::string::npos);
		EXPECT_EQ(lintian.exitCode, 0);
		const auto fields = RunProgram("/usr/bin/dpkg-deb", GetDirectory(), s_toolTimeout, { "-f", package, "Depends" });
		for (const char* const dependency : { "libassimp5", "glslang-tools", "liblua5.4-dev", "libx11-dev", "cmake" })
		{
			EXPECT_NE(fields.standardOutput.find(dependency), std::string::npos) << dependency << " not in: " << fields.standardOutput;
		}

		const std::string root = GetDirectory() + "/dev-root";
		const auto unpacked = RunProgram("/usr/bin/dpkg-deb", GetDirectory(), s_toolTimeout, { "-x", package, root });
		ASSERT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
		// Nothing of the program's own package in the SDK's, and no SDK in the program's
		EXPECT_FALSE(fs::exists(root + "/usr/lib/quellon/quellon"));
		EXPECT_FALSE(fs::exists(m_root + "/usr/include"));
		// The SDK's guide, as in the tree, and its reference from the headers' comments
		EXPECT_EQ(ReadWholeText(root + "/usr/share/doc/quellon-dev/writing-an-application.md"),
			ReadWholeText(GetSourceDirectory() + "/docs/writing-an-application.md"));
		EXPECT_NE(ReadWholeText(root + "/usr/share/doc/quellon-dev/api-reference.txt").find("\nEngine/Application/iApplication.h\n"), std::string::npos);
		const std::string work = GetDirectory() + "/work";
		ASSERT_TRUE(fs::create_directory(work));
		const auto built = RunProgram("/bin/sh", work, s_toolTimeout,
			{ "-euc", "\"$0\"/usr/bin/quellon-new Mine\ncmake -S Mine -B Mine/build -DCMAKE_PREFIX_PATH=\"$0/usr\"\ncmake --build Mine/build", root });
		ASSERT_EQ(built.exitCode, 0) << built.standardOutput << built.standardError;
		EXPECT_EQ(access((work + "/Mine/build/Mine").c_str(), X_OK), 0);
		EXPECT_TRUE(fs::exists(work + "/Mine/build/data/Shaders/Vertex/standard.shader"));
		EXPECT_TRUE(fs::exists(work + "/Mine/build/data/Meshes/model.mesh"));
	}

	TEST_F(PackageTest, TheManualPagesReadAndTheHelpNeedsNoFolderOfTheUsers)
	{
		for (const char* const page : { "/usr/share/man/man6/quellon.6.gz", "/usr/share/man/man1/quellon-inputbuffer.1.gz" })
		{
			const auto man = RunProgram("/usr/bin/env", GetDirectory(), s_toolTimeout, { "MANWIDTH=80", "/usr/bin/man", "--warnings", "-l", m_root + page });
			ASSERT_TRUE(man.isStarted) << man.startError;
			EXPECT_EQ(man.exitCode, 0) << page << "\n" << man.standardError;
			EXPECT_EQ(man.standardError, "") << page;
			EXPECT_NE(man.standardOutput.find("\nNAME\n"), std::string::npos) << page << ":\n" << man.standardOutput;
		}

		// Answered by the program at once: no folder made in the user's home, and no display needed
		for (const char* const option : { "--help", "--version" })
		{
			sCommand command = AsUser(Launcher(), { "HOME=" + m_home }, { option });
			std::erase_if(command.arguments, [](const std::string& i_argument) { return i_argument.starts_with("DISPLAY="); });
			const auto result = RunProgram(command.path, "/", s_endTimeout, command.arguments);
			ASSERT_TRUE(result.isStarted) << result.startError;
			EXPECT_EQ(result.exitCode, 0) << option << "\n" << result.standardError;
			EXPECT_EQ(result.standardError, "") << option;
			EXPECT_EQ(result.standardOutput.rfind(std::string(option) == "--help" ? "Usage: quellon " : "quellon ", 0), 0u)
				<< option << ":\n" << result.standardOutput;
			EXPECT_FALSE(fs::exists(m_home + "/.local")) << option;
		}
	}

	// The launcher can't use the user's folder: its message, exit code 1, and no program started
	struct sFailureCase
	{
		const char* name;
		// {home} stands for the user's home, where "locked" can't be written to, "file" is a file
		// linked/quellon/data is a link to the installed data and deep/quellon/data/InputBuffers one to
		// the installed InputBuffers; {root} for the unpacked package
		std::vector<std::string> environment;
		// How standard error starts
		std::string message;
	};

	void PrintTo(const sFailureCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class LauncherFailureTest : public PackageTest, public ::testing::WithParamInterface<sFailureCase> {};

	TEST_P(LauncherFailureTest, SaysWhyItCantUseTheFolderAndEndsWithOne)
	{
		ASSERT_TRUE(WriteTextFile(m_home + "/file", "not a folder\n"));
		ASSERT_EQ(mkdir((m_home + "/locked").c_str(), 0555), 0);
		ASSERT_TRUE(MakeUsersFolder(m_home + "/linked", 0755));
		ASSERT_TRUE(MakeUsersFolder(m_home + "/linked/quellon", 0755));
		fs::create_symlink(InstalledData(), m_home + "/linked/quellon/data");
		for (const char* const folder : { "/deep", "/deep/quellon", "/deep/quellon/data" })
		{
			ASSERT_TRUE(MakeUsersFolder(m_home + folder, 0755));
		}
		fs::create_directory_symlink(InstalledData() + "/InputBuffers", m_home + "/deep/quellon/data/InputBuffers");
		const auto Expand = [&](std::string i_text)
		{
			for (const auto& [name, value] : { std::pair<std::string, std::string>{ "{home}", m_home }, { "{root}", m_root } })
			{
				for (auto at = i_text.find(name); at != std::string::npos; at = i_text.find(name))
				{
					i_text.replace(at, name.size(), value);
				}
			}
			return i_text;
		};
		std::vector<std::string> environment;
		for (const auto& variable : GetParam().environment)
		{
			environment.push_back(Expand(variable));
		}
		const std::vector<std::string> before = [&] {
			std::vector<std::string> paths;
			for (const auto& entry : fs::recursive_directory_iterator(m_root + "/usr/lib"))
			{
				paths.push_back(entry.path().string());
			}
			return paths;
		}();
		const sCommand command = AsUser(Launcher(), environment);
		const auto result = RunProgram(command.path, "/", s_endTimeout, command.arguments);
		ASSERT_TRUE(result.isStarted) << result.startError;
		EXPECT_EQ(result.exitCode, 1);
		EXPECT_EQ(result.standardError.rfind("quellon: " + Expand(GetParam().message), 0), 0u) << result.standardError;
		EXPECT_EQ(result.standardOutput, "");
		EXPECT_FALSE(fs::exists(m_home + "/locked/quellon"));
		// Nothing was made in the installation
		std::vector<std::string> after;
		for (const auto& entry : fs::recursive_directory_iterator(m_root + "/usr/lib"))
		{
			after.push_back(entry.path().string());
		}
		EXPECT_EQ(after, before);
	}

	INSTANTIATE_TEST_SUITE_P(Folders, LauncherFailureTest,
		::testing::Values(
			sFailureCase{ "AFileInTheWay", { "HOME={home}", "XDG_DATA_HOME={home}/file/data" },
				"couldn't make the folder {home}/file/data/quellon for settings.ini and quellon.log (mkdir: " },
			sFailureCase{ "AFolderItMayNotWriteTo", { "HOME={home}", "XDG_DATA_HOME={home}/locked" },
				"couldn't make the folder {home}/locked/quellon for settings.ini and quellon.log (mkdir: " },
			sFailureCase{ "HomeUnderAFolderItMayNotWriteTo", { "HOME={home}/locked" },
				"couldn't make the folder {home}/locked/.local/share/quellon for settings.ini and quellon.log (mkdir: " },
			sFailureCase{ "NoHomeAndARelativeDataHome", { "XDG_DATA_HOME=relative" },
				"neither XDG_DATA_HOME nor HOME is set, so there is no folder for settings.ini and quellon.log\n" },
			// The user's folder would be the installation's: tuning would change the installed files
			sFailureCase{ "TheProgramsFolder", { "HOME={home}", "XDG_DATA_HOME={root}/usr/lib" },
				"the folder {root}/usr/lib/quellon for settings.ini and quellon.log overlaps the installed folder {root}/usr/lib/quellon; set XDG_DATA_HOME to a folder of your own outside the installation\n" },
			sFailureCase{ "AFolderInTheInstalledData", { "HOME={home}", "XDG_DATA_HOME={root}/usr/lib/quellon/data/Meshes" },
				"the folder {root}/usr/lib/quellon/data/Meshes/quellon for settings.ini and quellon.log overlaps the installed folder {root}/usr/lib/quellon;" },
			sFailureCase{ "ADataFolderThatLinksToTheInstalledData", { "HOME={home}", "XDG_DATA_HOME={home}/linked" },
				"the folder {home}/linked/quellon for settings.ini and quellon.log overlaps the installed folder {root}/usr/lib/quellon;" },
			// Deeper in data/: the tuning recipe would replace the installed table
			sFailureCase{ "AFolderDeeperInDataThatLinksToTheInstalledData", { "HOME={home}", "XDG_DATA_HOME={home}/deep" },
				"the folder {home}/deep/quellon/data/InputBuffers links into the installed folder {root}/usr/lib/quellon, so tuning there would change the installed files; remove the link\n" }),
		[](const ::testing::TestParamInfo<sFailureCase>& i_info) { return std::string(i_info.param.name); });
}

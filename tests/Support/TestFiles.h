#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	// The built program, QUELLON_BINARY_DIR/bin/quellon; with QUELLON_WINE_PROGRAMS set, the
	// Windows program of that folder, run under Wine by its launcher there
	std::string GetProgramPath();
	// Another program of the build: its Linux path, or under Wine the launcher of the Windows
	// program of that name
	std::string GetTestProgramPath(const std::string& i_name, const std::string& i_linuxPath);
	// Whether the programs under test are Windows programs run under Wine (QUELLON_WINE_PROGRAMS
	// names the Windows build's bin/ folder)
	bool IsUnderWine();
	// The source tree (QUELLON_SOURCE_DIR), where data/ lives
	std::string GetSourceDirectory();

	// A fresh, empty directory under $TMPDIR (or /tmp), removed with everything in it when the object
	// goes. Tests that write files (quellon.log lands in the working directory) run in one.
	class cTemporaryDirectory
	{
	public:
		cTemporaryDirectory();
		~cTemporaryDirectory();
		cTemporaryDirectory(const cTemporaryDirectory&) = delete;
		cTemporaryDirectory& operator=(const cTemporaryDirectory&) = delete;

		// Empty when the directory couldn't be made
		const std::string& GetPath() const { return m_path; }

	private:
		std::string m_path;
	};

	// Makes i_directory/data a link to the source tree's data/, so the program started there finds its
	// assets; under Wine, to the programs' folder's own data/ when it has one (an unpacked Windows zip)
	bool LinkDataDirectory(const std::string& i_directory);

	// A text file's lines without their line ends ("\n" or "\r\n"); nothing when it can't be read
	std::optional<std::vector<std::string>> ReadTextLines(const std::string& i_path);
	bool WriteTextFile(const std::string& i_path, const std::string& i_contents);
}

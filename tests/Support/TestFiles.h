#pragma once

#include <cstdint>
#include <filesystem>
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

	// A fresh, empty directory in the system's temporary folder ($TMPDIR, or /tmp; Windows' own),
	// removed with everything in it when the object goes. Tests that write files (quellon.log lands
	// in the working directory) run in one; cTestDirectory (tests/Foundation) also makes it the
	// current directory.
	class cTemporaryDirectory
	{
	public:
		cTemporaryDirectory();
		~cTemporaryDirectory();
		cTemporaryDirectory(const cTemporaryDirectory&) = delete;
		cTemporaryDirectory& operator=(const cTemporaryDirectory&) = delete;

		// Empty when the directory couldn't be made
		const std::string& GetPath() const { return m_path; }
		const std::filesystem::path& GetFolder() const { return m_folder; }

	private:
		std::filesystem::path m_folder;
		std::string m_path;
	};

	// Makes i_directory/data a link to the source tree's data/, so the program started there finds its
	// assets; under Wine, to the programs' folder's own data/ when it has one (an unpacked Windows zip)
	bool LinkDataDirectory(const std::string& i_directory);

	// Whole files, byte for byte: the readers give nothing (or empty) when the file can't be read;
	// the writers make missing parent folders and replace what was there
	std::string ReadWholeText(const std::filesystem::path& i_path);
	std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& i_path);
	// A text file's lines without their line ends ("\n" or "\r\n")
	std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& i_path);
	// A text's lines, split at each "\n" and kept otherwise as they are
	std::vector<std::string> SplitLines(const std::string& i_text);
	bool WriteTextFile(const std::filesystem::path& i_path, const std::string& i_contents);
	bool WriteFileBytes(const std::filesystem::path& i_path, const std::vector<std::uint8_t>& i_bytes);
}

/*
 * Locates the programs and data under test and gives tests scratch directories and whole-file
 * access. The environment variable QUELLON_WINE_PROGRAMS is read again at each call and switches
 * program paths, and where present the data folder, to the Windows build. File writers share one
 * routine that makes parent folders, and failures come back as return values or empty results.
 */
#include "tests/Support/TestFiles.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quellon::TestSupport
{
	bool IsUnderWine()
	{
		const char* const folder = std::getenv("QUELLON_WINE_PROGRAMS");
		// A variable that is set but empty counts as not set.
		return folder && (folder[0] != '\0');
	}

	std::string GetProgramPath()
	{
		return GetTestProgramPath("quellon", std::string(QUELLON_BINARY_DIR) + "/bin/quellon");
	}

	std::string GetTestProgramPath(const std::string& i_name, const std::string& i_linuxPath)
	{
		// IsUnderWine has to be asked first: building a string from the null pointer of an unset
		// variable would be undefined.
		return IsUnderWine() ? (std::string(std::getenv("QUELLON_WINE_PROGRAMS")) + "/" + i_name) : i_linuxPath;
	}

	std::string GetSourceDirectory()
	{
		return QUELLON_SOURCE_DIR;
	}

	cTemporaryDirectory::cTemporaryDirectory()
	{
		std::error_code error;
		const std::filesystem::path base = std::filesystem::temp_directory_path(error);
		if (error)
		{
			return;
		}
		// Test programs run side by side: a name that another process took first is passed over,
		// since only a directory this call made itself is fresh
		static std::atomic<unsigned> s_counter{ 0 };
		const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
		for (int attempt = 0; attempt < 100; ++attempt)
		{
			const std::filesystem::path folder = base / ("quellon-test-" + std::to_string(stamp) + "-" + std::to_string(s_counter++));
			// An existing directory gives false without an error, and the loop goes on with the
			// next counter value. If all 100 attempts fail, both paths stay empty.
			if (std::filesystem::create_directory(folder, error))
			{
				m_folder = folder;
				m_path = folder.string();
				return;
			}
		}
	}

	cTemporaryDirectory::~cTemporaryDirectory()
	{
		// Only a directory that this object made is removed. remove_all deletes links without
		// following them, and the error code keeps the destructor from throwing.
		if (!m_folder.empty())
		{
			std::error_code error;
			std::filesystem::remove_all(m_folder, error);
		}
	}

	bool LinkDataDirectory(const std::string& i_directory)
	{
		std::string data = GetSourceDirectory() + "/data";
		if (IsUnderWine() && std::filesystem::is_directory(std::string(std::getenv("QUELLON_WINE_PROGRAMS")) + "/data"))
		{
			data = std::string(std::getenv("QUELLON_WINE_PROGRAMS")) + "/data";
		}
		std::error_code error;
		std::filesystem::create_directory_symlink(data, i_directory + "/data", error);
		return !error;
	}

	std::string ReadWholeText(const std::filesystem::path& i_path)
	{
		std::ifstream stream(i_path, std::ios::binary);
		std::ostringstream contents;
		contents << stream.rdbuf();
		return contents.str();
	}

	std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& i_path)
	{
		std::ifstream stream(i_path, std::ios::binary);
		return { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
	}

	std::vector<std::string> SplitLines(const std::string& i_text)
	{
		std::vector<std::string> lines;
		std::istringstream stream(i_text);
		for (std::string line; std::getline(stream, line);)
		{
			lines.push_back(line);
		}
		return lines;
	}

	std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& i_path)
	{
		std::ifstream stream(i_path, std::ios::binary);
		if (!stream)
		{
			return std::nullopt;
		}
		std::vector<std::string> lines;
		std::string line;
		while (std::getline(stream, line))
		{
			// At most one carriage return goes per line, so "a\r\r\n" keeps its first one.
			if (!line.empty() && (line.back() == '\r'))
			{
				line.pop_back();
			}
			lines.push_back(line);
		}
		// Reaching the end also sets the fail bit, so only bad() tells a read error from a normal
		// end.
		if (stream.bad())
		{
			return std::nullopt;
		}
		return lines;
	}

	namespace
	{
		bool WriteWholeFile(const std::filesystem::path& i_path, const char* const i_data, const std::size_t i_size)
		{
			if (i_path.has_parent_path())
			{
				// A failure here needs no handling of its own, because opening the file then fails
				// too and the result is false.
				std::error_code ignored;
				std::filesystem::create_directories(i_path.parent_path(), ignored);
			}
			std::ofstream stream(i_path, std::ios::binary | std::ios::trunc);
			stream.write(i_data, static_cast<std::streamsize>(i_size));
			stream.close();
			// The check comes after close, which flushes the buffer, so a full disk is noticed as
			// well.
			return !stream.fail();
		}
	}

	bool WriteTextFile(const std::filesystem::path& i_path, const std::string& i_contents)
	{
		return WriteWholeFile(i_path, i_contents.data(), i_contents.size());
	}

	bool WriteFileBytes(const std::filesystem::path& i_path, const std::vector<std::uint8_t>& i_bytes)
	{
		return WriteWholeFile(i_path, reinterpret_cast<const char*>(i_bytes.data()), i_bytes.size());
	}
}

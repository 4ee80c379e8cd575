#include "tests/Support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace quellon::TestSupport
{
	bool IsUnderWine()
	{
		const char* const folder = std::getenv("QUELLON_WINE_PROGRAMS");
		return folder && (folder[0] != '\0');
	}

	std::string GetProgramPath()
	{
		return GetTestProgramPath("quellon", std::string(QUELLON_BINARY_DIR) + "/bin/quellon");
	}

	std::string GetTestProgramPath(const std::string& i_name, const std::string& i_linuxPath)
	{
		return IsUnderWine() ? (std::string(std::getenv("QUELLON_WINE_PROGRAMS")) + "/" + i_name) : i_linuxPath;
	}

	std::string GetSourceDirectory()
	{
		return QUELLON_SOURCE_DIR;
	}

	cTemporaryDirectory::cTemporaryDirectory()
	{
		const char* const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && (base[0] != '\0')) ? base : "/tmp") + "/quellon-test-XXXXXX";
		if (mkdtemp(pattern.data()))
		{
			m_path = pattern;
		}
	}

	cTemporaryDirectory::~cTemporaryDirectory()
	{
		if (!m_path.empty())
		{
			std::error_code error;
			std::filesystem::remove_all(m_path, error);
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

	std::optional<std::vector<std::string>> ReadTextLines(const std::string& i_path)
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
			if (!line.empty() && (line.back() == '\r'))
			{
				line.pop_back();
			}
			lines.push_back(line);
		}
		if (stream.bad())
		{
			return std::nullopt;
		}
		return lines;
	}

	bool WriteTextFile(const std::string& i_path, const std::string& i_contents)
	{
		std::ofstream stream(i_path, std::ios::binary | std::ios::trunc);
		stream << i_contents;
		stream.close();
		return !stream.fail();
	}
}

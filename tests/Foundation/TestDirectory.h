#pragma once

#include <filesystem>
#include <string>

namespace quellon::Tests
{
	// A fresh, empty temporary directory that is the current directory while the object lives, so
	// quellon.log and test files never land in the source tree. The log is closed on the way in
	// and out, so it doesn't keep writing into another test's directory, and the next line logged
	// starts a new quellon.log in this directory with "Re-opened log file".
	class cTestDirectory
	{
	public:
		cTestDirectory();
		~cTestDirectory();
		cTestDirectory(const cTestDirectory&) = delete;
		cTestDirectory& operator=(const cTestDirectory&) = delete;

		const std::filesystem::path& GetPath() const { return m_path; }

	private:
		std::filesystem::path m_path, m_previous;
	};

	// The whole file as bytes; empty when it can't be read
	std::string ReadWholeFile(const std::filesystem::path& i_path);
	void WriteWholeFile(const std::filesystem::path& i_path, const std::string& i_contents);
}

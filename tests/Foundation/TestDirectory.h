#pragma once

#include "tests/Support/TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quellon::Tests
{
	// A fresh temporary directory that is the current directory while the object lives, so
	// quellon.log and test files never land in the source tree. The log is closed on the way in
	// and out, so it doesn't keep writing into another test's directory. Then either the next line
	// logged starts a new quellon.log in this directory with "Re-opened log file", or the log is
	// opened in it at once.
	class cTestDirectory : public TestSupport::cTemporaryDirectory
	{
	public:
		enum class eLog
		{
			OpenedByTheNextLine,
			OpenedNow,
		};

		explicit cTestDirectory(eLog i_log = eLog::OpenedByTheNextLine);
		~cTestDirectory();

	private:
		std::filesystem::path m_previous;
	};

	// quellon.log in the current directory: all of it, or its lines (nothing when it can't be read)
	std::string ReadLog();
	std::vector<std::string> ReadLogLines();
}

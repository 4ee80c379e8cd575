#include "tests/Foundation/TestDirectory.h"

#include "Engine/Foundation/Log.h"

quellon::Tests::cTestDirectory::cTestDirectory(const eLog i_log)
{
	m_previous = std::filesystem::current_path();
	static_cast<void>(Log::CleanUp());
	std::filesystem::current_path(GetFolder());
	static_cast<void>(Log::Initialize());
	if (i_log == eLog::OpenedByTheNextLine)
	{
		// Every test starts the same way, whether or not it is the first of its process to log:
		// the log has been opened before and is closed now, so the next line re-opens it here
		static_cast<void>(Log::CleanUp());
		std::filesystem::remove("quellon.log");
	}
}

quellon::Tests::cTestDirectory::~cTestDirectory()
{
	static_cast<void>(Log::CleanUp());
	std::filesystem::current_path(m_previous);
}

std::string quellon::Tests::ReadLog()
{
	return TestSupport::ReadWholeText("quellon.log");
}

std::vector<std::string> quellon::Tests::ReadLogLines()
{
	return TestSupport::ReadTextLines("quellon.log").value_or(std::vector<std::string>{});
}

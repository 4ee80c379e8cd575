#include "TestDirectory.h"

#include "Engine/Foundation/Log.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

quellon::Tests::cTestDirectory::cTestDirectory()
{
	static std::atomic<unsigned> s_counter{ 0 };
	const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
	m_path = std::filesystem::temp_directory_path() /
		("quellon-test-" + std::to_string(stamp) + "-" + std::to_string(s_counter++));
	std::filesystem::create_directories(m_path);
	m_previous = std::filesystem::current_path();
	static_cast<void>(Log::CleanUp());
	std::filesystem::current_path(m_path);
	// Every test starts the same way, whether or not it is the first of its process to log: the
	// log has been opened before and is closed now, so the next line re-opens it in this directory
	static_cast<void>(Log::Initialize());
	static_cast<void>(Log::CleanUp());
	std::filesystem::remove("quellon.log");
}

quellon::Tests::cTestDirectory::~cTestDirectory()
{
	static_cast<void>(Log::CleanUp());
	std::filesystem::current_path(m_previous);
	std::error_code ignored;
	std::filesystem::remove_all(m_path, ignored);
}

std::string quellon::Tests::ReadWholeFile(const std::filesystem::path& i_path)
{
	std::ifstream file(i_path, std::ios::binary);
	std::ostringstream contents;
	contents << file.rdbuf();
	return contents.str();
}

void quellon::Tests::WriteWholeFile(const std::filesystem::path& i_path, const std::string& i_contents)
{
	std::ofstream file(i_path, std::ios::binary | std::ios::trunc);
	file << i_contents;
}

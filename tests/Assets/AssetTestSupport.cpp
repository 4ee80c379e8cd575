#include "AssetTestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

namespace quellon::Tests
{
	cTemporaryDirectory::cTemporaryDirectory()
	{
		static std::atomic<unsigned> s_counter{ 0 };
		const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
		m_path = std::filesystem::temp_directory_path() / ("quellon-asset-test-" + std::to_string(stamp) + "-" + std::to_string(s_counter++));
		std::filesystem::create_directories(m_path);
	}

	cTemporaryDirectory::~cTemporaryDirectory()
	{
		std::error_code ignored;
		std::filesystem::remove_all(m_path, ignored);
	}

	std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& i_path)
	{
		std::ifstream file(i_path, std::ios::binary);
		return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	}

	std::filesystem::path SourcePath(const std::string& i_relative)
	{
		return std::filesystem::path(QUELLON_SOURCE_DIR) / i_relative;
	}

	const std::vector<std::string>& BoardMeshNames()
	{
		static const std::vector<std::string> names = { "slot_light", "slot_heavy", "slot_dodge", "slot_jump", "slot_frame", "marker",
			"button_off", "button_on", "icon_free", "icon_attack", "icon_air", "row_input", "row_output", "row_buffer", "legend", "mode_step",
			"mode_live", "teapot" };
		return names;
	}
}

#include "AssetTestSupport.h"

namespace quellon::Tests
{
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

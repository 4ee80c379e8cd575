/*
 * Finds files in the source tree and lists the game's board mesh files, built once from the game's
 * own macro list.
 */
#include "AssetTestSupport.h"

#include "Game/Board/BoardMeshes.h"

namespace quellon::Tests
{
	std::filesystem::path SourcePath(const std::string& i_relative)
	{
		return std::filesystem::path(QUELLON_SOURCE_DIR) / i_relative;
	}

	const std::vector<std::string>& BoardMeshNames()
	{
		static const std::vector<std::string> names = {
#define QUELLON_BOARD_MESH_FILE(i_name, i_file) i_file,
			QUELLON_BOARD_MESHES(QUELLON_BOARD_MESH_FILE)
#undef QUELLON_BOARD_MESH_FILE
		};
		return names;
	}
}

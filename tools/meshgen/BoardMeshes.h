#pragma once

#include "tools/meshgen/MeshBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

// The eighteen meshes of the game's board, in the order the game loads them
namespace quellon::MeshGen
{
	struct sNamedMesh
	{
		std::string name;    // the file name without ".mesh"
		cMeshBuilder mesh;
	};

	bool BuildBoardMeshes(std::vector<sNamedMesh>& o_meshes, std::string& o_errorMessage);
	// Writes <name>.mesh for every board mesh into an existing directory
	bool WriteBoardMeshes(const std::filesystem::path& i_directory, std::string& o_errorMessage);
}

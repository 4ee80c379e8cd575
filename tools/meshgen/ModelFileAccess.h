#pragma once

#include "tools/meshgen/ModelFileChecks.h"

#include <assimp/IOSystem.hpp>

#include <memory>
#include <string>

namespace quellon::MeshGen
{
	// The model library's only way to files: it opens the model and the files the checks let
	// through, nothing else (a URI that slipped past them would find nothing), and reads an OBJ and
	// its combined material library as the checks made them
	std::unique_ptr<Assimp::IOSystem> MakeCheckedFileAccess(const std::string& i_modelPath, const sModelFiles& i_files);
}

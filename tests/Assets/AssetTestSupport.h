#pragma once

#include "tests/Support/TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quellon::Tests
{
	using TestSupport::cTemporaryDirectory;
	using TestSupport::ReadFileBytes;
	using TestSupport::WriteFileBytes;

	std::filesystem::path SourcePath(const std::string& i_relative);

	// The meshes that the game loads, in its order
	const std::vector<std::string>& BoardMeshNames();
}

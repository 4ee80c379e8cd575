// The committed assets are exactly what the generators make today, so data and generators never drift

#include "AssetTestSupport.h"

#include "tools/icongen/IconFiles.h"
#include "tools/meshgen/BoardMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quellon::Tests
{
	TEST(AssetRegeneration, EveryMeshComesOutByteForByteAsCommitted)
	{
		cTemporaryDirectory directory;
		std::string error;
		ASSERT_TRUE(MeshGen::WriteBoardMeshes(directory.Get(), error)) << error;

		for (const std::string& name : BoardMeshNames())
		{
			const auto generated = ReadBytes(directory.Get() / (name + ".mesh"));
			const auto committed = ReadBytes(SourcePath("data/Meshes/" + name + ".mesh"));
			ASSERT_FALSE(generated.empty()) << name;
			EXPECT_EQ(generated.size(), committed.size()) << name << ": run the quellon_assets target and commit the result";
			EXPECT_TRUE(generated == committed) << name << ": run the quellon_assets target and commit the result";
		}
	}

	TEST(AssetRegeneration, TheMeshFolderHoldsTheBoardMeshesAndNothingElse)
	{
		std::set<std::string> committed;
		for (const auto& entry : std::filesystem::directory_iterator(SourcePath("data/Meshes")))
		{
			committed.insert(entry.path().filename().string());
		}
		std::set<std::string> expected;
		for (const std::string& name : BoardMeshNames())
		{
			expected.insert(name + ".mesh");
		}
		EXPECT_EQ(committed, expected);

		// And the generator makes them in the order the game loads them
		std::vector<MeshGen::sNamedMesh> meshes;
		std::string error;
		ASSERT_TRUE(MeshGen::BuildBoardMeshes(meshes, error)) << error;
		std::vector<std::string> built;
		std::transform(meshes.begin(), meshes.end(), std::back_inserter(built), [](const MeshGen::sNamedMesh& i_mesh) { return i_mesh.name; });
		EXPECT_EQ(built, BoardMeshNames());
	}

	TEST(AssetRegeneration, TheIconFileAndItsTablesComeOutAsCommitted)
	{
		cTemporaryDirectory directory;
		std::string error;
		ASSERT_TRUE(IconGen::WriteIconAssets(directory.Get() / "quellon.ico", directory.Get(), error)) << error;

		const std::pair<std::filesystem::path, std::string> files[] = {
			{ directory.Get() / "quellon.ico", "data/Icons/quellon.ico" },
			{ directory.Get() / "Icons.h", "Game/Resources/Icons.h" },
			{ directory.Get() / "Icons.cpp", "Game/Resources/Icons.cpp" },
		};
		for (const auto& [generated, committed] : files)
		{
			const auto generatedBytes = ReadBytes(generated);
			ASSERT_FALSE(generatedBytes.empty()) << committed;
			EXPECT_TRUE(generatedBytes == ReadBytes(SourcePath(committed))) << committed << ": run the quellon_assets target and commit the result";
		}
	}
}

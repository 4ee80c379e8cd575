// The committed assets are exactly what the generators make today, so data and generators never drift

#include "AssetTestSupport.h"

#include "Game/Resources/Icons.h"
#include "tools/icongen/IconFiles.h"
#include "tools/icongen/IconPainter.h"
#include "tools/meshgen/BoardMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quellon::Tests
{
	TEST(AssetRegeneration, EveryMeshComesOutByteForByteAsCommitted)
	{
		// Generates into a folder of its own, so the committed files stay as they are to compare
		// against.
		cTemporaryDirectory directory;
		std::string error;
		ASSERT_TRUE(MeshGen::WriteBoardMeshes(directory.GetFolder(), error)) << error;

		for (const std::string& name : BoardMeshNames())
		{
			const auto generated = ReadFileBytes(directory.GetFolder() / (name + ".mesh"));
			const auto committed = ReadFileBytes(SourcePath("data/Meshes/" + name + ".mesh"));
			// Two empty reads would compare equal and pass, so the generated file must have
			// content first.
			ASSERT_FALSE(generated.empty()) << name;
			EXPECT_EQ(generated.size(), committed.size()) << name << ": run the quellon_assets target and commit the result";
			// Compared as a bool, so that a mismatch prints this hint and not both files' bytes;
			// the sizes above still show their numbers.
			EXPECT_TRUE(generated == committed) << name << ": run the quellon_assets target and commit the result";
		}
	}

	TEST(AssetRegeneration, TheMeshFolderHoldsTheBoardMeshesAndNothingElse)
	{
		// Sets, because a directory is listed in no fixed order. Every entry counts, folders too,
		// so a stray file fails the comparison as surely as a missing one.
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
		// A vector this time: order and duplicates matter here, which the sets above can't show.
		std::vector<std::string> built;
		std::transform(meshes.begin(), meshes.end(), std::back_inserter(built), [](const MeshGen::sNamedMesh& i_mesh) { return i_mesh.name; });
		EXPECT_EQ(built, BoardMeshNames());
	}

	TEST(AssetRegeneration, TheIconFileComesOutAsCommitted)
	{
		cTemporaryDirectory directory;
		std::string error;
		ASSERT_TRUE(IconGen::WriteIconFile(directory.GetFolder() / "quellon.ico", error)) << error;

		const auto generated = ReadFileBytes(directory.GetFolder() / "quellon.ico");
		ASSERT_FALSE(generated.empty());
		EXPECT_TRUE(generated == ReadFileBytes(SourcePath("data/Icons/quellon.ico"))) << "data/Icons/quellon.ico: run the quellon_assets target and commit the result";
	}

	// The build makes the program's tables from the committed .ico file: they hold exactly what the
	// painter paints, every size and every pixel
	TEST(AssetRegeneration, TheIconTablesThatTheBuildMakesHoldThePaintedIcon)
	{
		ASSERT_EQ(Resources::iconGroupCount, 1u);
		const Platform::sIconGroup& group = Resources::iconGroups[0];
		EXPECT_EQ(group.identifier, IconGen::iconGroupIdentifier);
		const std::vector<IconGen::sIconImage> painted = IconGen::PaintIconImages();
		// The loop reads the table at the painter's indices, so equal counts are required before
		// it.
		ASSERT_EQ(group.imageCount, painted.size());
		for (std::size_t i = 0; i < painted.size(); ++i)
		{
			const Platform::sIconImage& table = group.images[i];
			SCOPED_TRACE(painted[i].size);
			// Stops at a wrong size, because std::equal below has no end for the table: it reads
			// as many pixels there as the painter made. Width and height are compared with one
			// number, as the images are square.
			ASSERT_EQ(table.width, painted[i].size);
			ASSERT_EQ(table.height, painted[i].size);
			EXPECT_TRUE(std::equal(painted[i].argb.begin(), painted[i].argb.end(), table.argb));
		}
	}
}

// The committed meshes: well-formed files, and closed shapes whose faces point outwards

#include "AssetTestSupport.h"
#include "MeshChecks.h"

#include "tools/meshgen/MeshBuilder.h"
#include "tools/meshgen/Shapes.h"

#include <gtest/gtest.h>

#include <map>

namespace quellon::Tests
{
	namespace
	{
		sMeshFile LoadCommitted(const std::string& i_name)
		{
			std::string reason;
			const auto mesh = ParseMesh(ReadFileBytes(SourcePath("data/Meshes/" + i_name + ".mesh")), reason);
			if (!mesh)
			{
				ADD_FAILURE() << i_name << ".mesh: " << reason;
				return {};
			}
			return *mesh;
		}

		sMeshFile FromBuilder(const MeshGen::cMeshBuilder& i_builder)
		{
			sMeshFile mesh;
			for (const MeshGen::sVertex& vertex : i_builder.GetVertices())
			{
				mesh.vertices.push_back({ vertex.position.x, vertex.position.y, vertex.position.z, vertex.color.r, vertex.color.g, vertex.color.b,
					vertex.color.a });
			}
			for (const std::uint32_t index : i_builder.GetIndices())
			{
				mesh.indices.push_back(static_cast<std::uint16_t>(index));
			}
			return mesh;
		}
	}

	TEST(MeshFiles, EveryMeshIsWellFormed)
	{
		for (const std::string& name : BoardMeshNames())
		{
			SCOPED_TRACE(name);
			const sMeshFile mesh = LoadCommitted(name);
			ASSERT_FALSE(mesh.vertices.empty());
			EXPECT_EQ(mesh.indices.size() % 3, 0u);
			for (const std::uint16_t index : mesh.indices)
			{
				ASSERT_LT(index, mesh.vertices.size());
			}
			// A tenth of a square millimetre at 116 pixels per unit is far below one pixel
			EXPECT_EQ(CountDegenerateTriangles(mesh, 1e-7), 0u);
			// Every vertex is used: nothing is dead weight in the buffers
			std::vector<bool> used(mesh.vertices.size(), false);
			for (const std::uint16_t index : mesh.indices)
			{
				used[index] = true;
			}
			EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
		}
	}

	// Back faces are culled, so a face wound the wrong way is a hole in the picture
	TEST(MeshFiles, ClosedShapesFaceOutwards)
	{
		struct sCase
		{
			const char* name;
			// Made only of closed solids without touching parts: every edge is met once each way
			bool sealed;
		};
		const sCase cases[] = {
			{ "slot_light", false }, { "slot_heavy", false }, { "slot_dodge", false }, { "slot_jump", true }, { "slot_frame", true },
			{ "marker", true }, { "button_off", true }, { "button_on", true }, { "mode_step", false }, { "mode_live", false }, { "teapot", false },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.name);
			const sMeshFile mesh = LoadCommitted(c.name);
			EXPECT_GT(GetSignedVolume(mesh), 0.0);
			if (c.sealed)
			{
				EXPECT_EQ(CountUnbalancedEdges(mesh), 0u);
				EXPECT_EQ(CountRepeatedDirectedEdges(mesh), 0u);
			}
		}

		// The teapot's patches meet along shared edges; one patch turned round would run along
		// its neighbour's edge in the same direction
		const sMeshFile teapot = LoadCommitted("teapot");
		EXPECT_EQ(CountRepeatedDirectedEdges(teapot), 0u);
	}

	TEST(MeshFiles, TheChecksSeeAFaceTurnedRound)
	{
		MeshGen::cMeshBuilder cube;
		MeshGen::AddBox(cube, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, { 200, 200, 200, 255 });
		sMeshFile mesh = FromBuilder(cube);
		EXPECT_NEAR(GetSignedVolume(mesh), 1.0, 1e-6);
		EXPECT_EQ(CountUnbalancedEdges(mesh), 0u);
		EXPECT_EQ(CountRepeatedDirectedEdges(mesh), 0u);

		sMeshFile oneFaceTurned = mesh;
		std::swap(oneFaceTurned.indices[1], oneFaceTurned.indices[2]);
		std::swap(oneFaceTurned.indices[4], oneFaceTurned.indices[5]);
		EXPECT_GT(CountUnbalancedEdges(oneFaceTurned), 0u);
		EXPECT_GT(CountRepeatedDirectedEdges(oneFaceTurned), 0u);

		sMeshFile allTurned = mesh;
		for (std::size_t t = 0; t < allTurned.indices.size(); t += 3)
		{
			std::swap(allTurned.indices[t + 1], allTurned.indices[t + 2]);
		}
		EXPECT_NEAR(GetSignedVolume(allTurned), -1.0, 1e-6);
	}

	TEST(MeshFiles, TheFileImageIsLittleEndianAndExact)
	{
		MeshGen::cMeshBuilder builder;
		builder.AddVertex({ 1.0f, -2.0f, 0.5f }, { 10, 20, 30, 40 });
		builder.AddVertex({ 0.0f, 0.0f, 0.0f }, { 1, 2, 3, 4 });
		builder.AddVertex({ 0.0f, 1.0f, 0.0f }, { 5, 6, 7, 8 });
		builder.AddTriangle(0, 1, 2);
		builder.AddTriangle(2, 1, 0);
		std::vector<std::uint8_t> bytes;
		std::string error;
		ASSERT_TRUE(builder.Serialize(bytes, error)) << error;
		ASSERT_EQ(bytes.size(), 4u + 16u * 3u + 2u * 6u);
		const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 20);
		// V = 3, I = 6, then x = 1.0f, y = -2.0f, z = 0.5f and the colour bytes in RGBA order
		const std::vector<std::uint8_t> expected = { 3, 0, 6, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 10, 20, 30, 40 };
		EXPECT_EQ(head, expected);
		const std::vector<std::uint8_t> indices(bytes.end() - 12, bytes.end());
		EXPECT_EQ(indices, (std::vector<std::uint8_t>{ 0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 0, 0 }));
	}

	// The file's counts are 16 bits: a mesh that outgrows them must fail, not wrap round
	TEST(MeshFiles, AMeshBeyondTheSixteenBitCountsIsRefused)
	{
		struct sCase
		{
			std::uint32_t vertices, indices;
			bool fits;
		};
		const sCase cases[] = { { 65535, 3, true }, { 65536, 3, false }, { 3, 65535, true }, { 3, 65538, false }, { 0, 0, false } };
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.indices << " indices");
			MeshGen::cMeshBuilder builder;
			for (std::uint32_t v = 0; v < c.vertices; ++v)
			{
				builder.AddVertex({ static_cast<float>(v), 0.0f, 0.0f }, {});
			}
			for (std::uint32_t i = 0; i + 2 < c.indices; i += 3)
			{
				builder.AddTriangle(0, 1, 2);
			}
			std::vector<std::uint8_t> bytes;
			std::string error;
			EXPECT_EQ(builder.Serialize(bytes, error), c.fits) << error;
			if (c.fits)
			{
				EXPECT_EQ(bytes.size(), 4u + 16u * c.vertices + 2u * c.indices);
			}
			else
			{
				EXPECT_TRUE(bytes.empty());
				EXPECT_FALSE(error.empty());
			}
		}
	}
}

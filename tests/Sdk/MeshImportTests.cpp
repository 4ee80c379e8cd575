// The mesh tool's import command, run as a user runs it: models of the test's own making in glTF
// (.gltf with its buffer, .glb) and OBJ (with its .mtl) in, mesh files out, and a table of bad models

#include "tests/Sdk/ModelFiles.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;

	constexpr std::uint32_t s_toolTimeout = 120000;

	struct sImport
	{
		sProgramResult result;
		std::optional<sMeshFile> mesh;
	};

	class MeshImportTest : public ::testing::Test
	{
	protected:
		fs::path Path(const std::string& i_name) const { return m_directory.GetFolder() / i_name; }

		sImport Import(const std::string& i_model, const std::vector<std::string>& i_options = {}, const std::string& i_output = "out.mesh") const
		{
			std::vector<std::string> arguments{ "import", i_model, i_output };
			arguments.insert(arguments.end(), i_options.begin(), i_options.end());
			sImport import;
			import.result = RunProgram(QUELLON_MESHGEN, m_directory.GetPath(), s_toolTimeout, arguments);
			import.mesh = ReadMeshFile(Path(i_output));
			return import;
		}

		cTemporaryDirectory m_directory;
	};

	sMeshVertex V(const float i_x, const float i_y, const float i_z, const std::uint8_t i_r, const std::uint8_t i_g, const std::uint8_t i_b,
		const std::uint8_t i_a = 255)
	{
		return { i_x, i_y, i_z, i_r, i_g, i_b, i_a };
	}
	std::vector<tTriangle> Sorted(std::vector<tTriangle> i_triangles)
	{
		sMeshFile mesh;
		for (const auto& triangle : i_triangles)
		{
			for (const auto& vertex : triangle)
			{
				mesh.indices.push_back(static_cast<std::uint16_t>(mesh.vertices.size()));
				mesh.vertices.push_back(vertex);
			}
		}
		return mesh.GetTriangles();
	}

	// A quad of two triangles that share an edge, red at the bottom and green at the top, under a
	// parent node that moves it by (1, 0, 0) and a child node that doubles it
	sGltfModel ColouredQuad()
	{
		sGltfModel model;
		model.positions = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
		model.colours = { { 1.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f, 1.0f } };
		model.indices = { 0, 1, 2, 0, 2, 3 };
		model.nodes = R"([{ "translation": [1, 0, 0], "children": [1] }, { "scale": [2, 2, 2], "mesh": 0 }])";
		return model;
	}
	const std::vector<tTriangle> s_colouredQuad = Sorted({ { V(1, 0, 0, 255, 0, 0), V(3, 0, 0, 255, 0, 0), V(3, 2, 0, 0, 255, 0) },
		{ V(1, 0, 0, 255, 0, 0), V(3, 2, 0, 0, 255, 0), V(1, 2, 0, 0, 255, 0) } });

	TEST_F(MeshImportTest, AGltfModelAndItsGlbGiveTheSameMeshWithTheNodeTransformsAndTheVertexColours)
	{
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		const sImport gltf = Import("quad.gltf");
		ASSERT_EQ(gltf.result.exitCode, 0) << gltf.result.standardError;
		EXPECT_EQ(gltf.result.standardOutput, "quad.gltf -> out.mesh: 4 vertices, 2 triangles, bounds (1, 0, 0) to (3, 2, 0)\n");
		EXPECT_EQ(gltf.result.standardError, "");
		ASSERT_TRUE(gltf.mesh.has_value());
		// The shared corners are shared in the file too
		EXPECT_EQ(gltf.mesh->vertices.size(), 4u);
		EXPECT_EQ(gltf.mesh->GetTriangles(), s_colouredQuad);

		ASSERT_TRUE(WriteGlb(Path("quad.glb"), ColouredQuad()));
		const sImport glb = Import("quad.glb", {}, "glb.mesh");
		ASSERT_EQ(glb.result.exitCode, 0) << glb.result.standardError;
		EXPECT_EQ(ReadFileBytes(Path("glb.mesh")), ReadFileBytes(Path("out.mesh")));
	}

	TEST_F(MeshImportTest, WithoutVertexColoursTheMaterialsBaseColourElseWhiteAndTheColourOptionOverAll)
	{
		sGltfModel model = ColouredQuad();
		model.colours.clear();
		model.baseColour = "[0, 0, 1, 0.5]";
		ASSERT_TRUE(WriteGltf(Path("blue.gltf"), model));
		const sImport blue = Import("blue.gltf");
		ASSERT_EQ(blue.result.exitCode, 0) << blue.result.standardError;
		ASSERT_TRUE(blue.mesh.has_value());
		for (const auto& vertex : blue.mesh->vertices)
		{
			EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), std::vector<int>({ 0, 0, 255, 128 }));
		}

		model.baseColour.clear();
		// Each with a buffer of its own: one model.bin of the coloured quad would give plain.gltf indices beyond its vertices
		ASSERT_TRUE(WriteGltf(Path("plain.gltf"), model, "plain.bin"));
		ASSERT_TRUE(WriteGltf(Path("coloured.gltf"), ColouredQuad(), "coloured.bin"));
		ASSERT_TRUE(WriteTextFile(Path("plain.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
		for (const auto& [file, options, colour] : { std::tuple{ "plain.gltf", std::vector<std::string>{}, std::vector<int>{ 255, 255, 255, 255 } },
				 std::tuple{ "plain.obj", std::vector<std::string>{}, std::vector<int>{ 255, 255, 255, 255 } },
				 std::tuple{ "plain.gltf", std::vector<std::string>{ "--colour", "20a0Ff" }, std::vector<int>{ 0x20, 0xA0, 0xFF, 255 } },
				 std::tuple{ "blue.gltf", std::vector<std::string>{ "--colour", "20a0Ff" }, std::vector<int>{ 0x20, 0xA0, 0xFF, 255 } },
				 std::tuple{ "coloured.gltf", std::vector<std::string>{ "--colour", "20a0Ff" }, std::vector<int>{ 0x20, 0xA0, 0xFF, 255 } } })
		{
			SCOPED_TRACE(file);
			const sImport plain = Import(file, options);
			ASSERT_EQ(plain.result.exitCode, 0) << plain.result.standardError;
			ASSERT_TRUE(plain.mesh.has_value());
			for (const auto& vertex : plain.mesh->vertices)
			{
				EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), colour);
			}
		}
	}

	// Two objects, a quad and a pentagon, each with its material's diffuse colour
	constexpr const char* s_objModel = "mtllib model.mtl\n"
									   "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
									   "v 0 0 -1\nv 1 0 -1\nv 1.5 0.5 -1\nv 1 1 -1\nv 0 1 -1\n"
									   "o front\nusemtl red\nf 1 2 3 4\n"
									   "o back\nusemtl blue\nf 5 6 7 8 9\n";
	constexpr const char* s_objMaterials = "newmtl red\nKd 1 0 0\n\nnewmtl blue\nKd 0 0 1\n";

	TEST_F(MeshImportTest, AnObjModelIsTriangulatedAndTakesItsMaterialsDiffuseColours)
	{
		ASSERT_TRUE(WriteTextFile(Path("model.obj"), s_objModel));
		ASSERT_TRUE(WriteTextFile(Path("model.mtl"), s_objMaterials));
		const sImport import = Import("model.obj");
		ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
		EXPECT_EQ(import.result.standardOutput, "model.obj -> out.mesh: 9 vertices, 5 triangles, bounds (0, 0, -1) to (1.5, 1, 0)\n");
		ASSERT_TRUE(import.mesh.has_value());
		const auto triangles = import.mesh->GetTriangles();
		ASSERT_EQ(triangles.size(), 5u);
		std::size_t red = 0, blue = 0;
		for (const auto& triangle : triangles)
		{
			for (const auto& vertex : triangle)
			{
				const bool isFront = vertex.z == 0.0f;
				EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), (isFront ? std::vector<int>{ 255, 0, 0, 255 } : std::vector<int>{ 0, 0, 255, 255 }));
				(isFront ? red : blue) += 1;
			}
			// Counter-clockwise seen from +z, as the file's faces are
			const float area = (triangle[1].x - triangle[0].x) * (triangle[2].y - triangle[0].y) - (triangle[2].x - triangle[0].x) * (triangle[1].y - triangle[0].y);
			EXPECT_GT(area, 0.0f);
		}
		EXPECT_EQ(red, 6u);
		EXPECT_EQ(blue, 9u);
	}

	TEST_F(MeshImportTest, TheOptionsTurnScaleAndFlipTheModel)
	{
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		// z up: (x, y, z) becomes (x, z, -y); then the scale; then the winding
		const sImport import = Import("quad.gltf", { "--up", "z", "--scale", "0.5", "--flip-winding" });
		ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
		EXPECT_EQ(import.result.standardOutput, "quad.gltf -> out.mesh: 4 vertices, 2 triangles, bounds (0.5, 0, -1) to (1.5, 0, 0)\n");
		ASSERT_TRUE(import.mesh.has_value());
		EXPECT_EQ(import.mesh->GetTriangles(), Sorted({ { V(0.5f, 0, 0, 255, 0, 0), V(1.5f, 0, -1, 0, 255, 0), V(1.5f, 0, 0, 255, 0, 0) },
			{ V(0.5f, 0, 0, 255, 0, 0), V(0.5f, 0, -1, 0, 255, 0), V(1.5f, 0, -1, 0, 255, 0) } }));
	}

	// A bad model: the files the case writes, the options, and what standard error must hold
	struct sBadModel
	{
		const char* name;
		std::vector<std::pair<std::string, std::string>> files;
		std::string model;
		std::vector<std::string> reasons;
		std::vector<std::string> options = {};
	};
	void PrintTo(const sBadModel& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	std::string MakeText(const sGltfModel& i_model, const std::string& i_name, const bool i_isGlb = false)
	{
		cTemporaryDirectory directory;
		const fs::path path = directory.GetFolder() / i_name;
		(i_isGlb ? WriteGlb(path, i_model) : WriteGltf(path, i_model, "model.bin"));
		return ReadWholeText(path);
	}
	std::string BinaryOf(const sGltfModel& i_model)
	{
		cTemporaryDirectory directory;
		WriteGltf(directory.GetFolder() / "model.gltf", i_model, "model.bin");
		return ReadWholeText(directory.GetFolder() / "model.bin");
	}

	// Triangles of which none shares a corner with another
	std::string ObjTriangles(const int i_count)
	{
		std::string text;
		for (int triangle = 0; triangle < i_count; ++triangle)
		{
			const std::string x = std::to_string(triangle);
			text += "v " + x + " 0 0\nv " + x + ".5 0 0\nv " + x + " 1 0\n";
		}
		for (int triangle = 0; triangle < i_count; ++triangle)
		{
			text += "f " + std::to_string(3 * triangle + 1) + " " + std::to_string(3 * triangle + 2) + " " + std::to_string(3 * triangle + 3) + "\n";
		}
		return text;
	}

	// A grid of i_columns x i_rows quads whose corners are shared
	std::string ObjGrid(const int i_columns, const int i_rows)
	{
		std::string text;
		for (int row = 0; row <= i_rows; ++row)
		{
			for (int column = 0; column <= i_columns; ++column)
			{
				text += "v " + std::to_string(column) + " " + std::to_string(row) + " 0\n";
			}
		}
		for (int row = 0; row < i_rows; ++row)
		{
			for (int column = 0; column < i_columns; ++column)
			{
				const int first = row * (i_columns + 1) + column + 1;
				text += "f " + std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + i_columns + 2) + " "
					+ std::to_string(first + i_columns + 1) + "\n";
			}
		}
		return text;
	}

	sGltfModel WithPosition(const float i_value)
	{
		sGltfModel model = ColouredQuad();
		model.positions[2][1] = i_value;
		return model;
	}

	class BadModelTest : public MeshImportTest, public ::testing::WithParamInterface<sBadModel>
	{
	};

	TEST_P(BadModelTest, GivesItsReasonExit1AndNoMeshFile)
	{
		const sBadModel& bad = GetParam();
		for (const auto& [name, contents] : bad.files)
		{
			ASSERT_TRUE(WriteTextFile(Path(name), contents));
		}
		const sImport import = Import(bad.model, bad.options);
		EXPECT_EQ(import.result.exitCode, 1) << import.result.standardError;
		EXPECT_EQ(import.result.standardOutput, "");
		// The file first, then the reason
		EXPECT_EQ(import.result.standardError.rfind(bad.model + ": ", 0), 0u) << import.result.standardError;
		for (const std::string& reason : bad.reasons)
		{
			EXPECT_NE(import.result.standardError.find(reason), std::string::npos) << "expected: " << reason << "\nstandard error: " << import.result.standardError;
		}
		EXPECT_FALSE(fs::exists(Path("out.mesh")));
		// Nothing half-written left beside it either
		for (const auto& entry : fs::directory_iterator(m_directory.GetFolder()))
		{
			EXPECT_EQ(entry.path().filename().string().find("out.mesh"), std::string::npos) << entry.path();
		}
	}

	const float s_nan = std::numeric_limits<float>::quiet_NaN();
	const float s_infinity = std::numeric_limits<float>::infinity();

	INSTANTIATE_TEST_SUITE_P(MeshImport, BadModelTest,
		::testing::Values(sBadModel{ "Missing", {}, "missing.gltf", { "the file doesn't exist" } },
			sBadModel{ "MissingObj", {}, "missing.obj", { "the file doesn't exist" } },
			sBadModel{ "MalformedJson", { { "bad.gltf", R"({ "asset": { "version": "2.0" }, "meshes": [ )" } }, "bad.gltf", { "the model can't be read: it is no well-formed glTF 2.0 file" } },
			sBadModel{ "MissingBuffer", { { "quad.gltf", MakeText(ColouredQuad(), "quad.gltf") } }, "quad.gltf", { "the model can't be read: " } },
			sBadModel{ "TruncatedGlb", { { "quad.glb", MakeText(ColouredQuad(), "quad.glb", true).substr(0, 40) } }, "quad.glb", { "the model can't be read: " } },
			sBadModel{ "NotAModel", { { "notes.obj", std::string("\x00\x01\x02garbage\xff", 11) } }, "notes.obj", { "the model can't be read: " } },
			sBadModel{ "ObjFaceOfNoVertex", { { "bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 7\n" } }, "bad.obj", { "the model can't be read: " } },
			sBadModel{ "MissingMaterialLibrary", { { "model.obj", s_objModel } }, "model.obj",
				{ "the material library \"model.mtl\" that the model names doesn't exist beside it" } },
			sBadModel{ "OnlyLines", { { "lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2\nl 2 3\n" } }, "lines.obj", { "no triangles" } },
			sBadModel{ "OnlyVertices", { { "points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\n" } }, "points.obj", { "no triangles" } },
			sBadModel{ "TooManyVertices", { { "big.obj", ObjTriangles(22000) } }, "big.obj",
				{ "66000 vertices", "at most 65535", "split it into parts" } },
			sBadModel{ "TooManyTriangles", { { "dense.obj", ObjGrid(150, 73) } }, "dense.obj",
				{ "21900 triangles (65700 indices)", "at most 65535 indices", "split it into parts" } },
			sBadModel{ "NotANumberPosition",
				{ { "nan.gltf", MakeText(WithPosition(s_nan), "nan.gltf") }, { "model.bin", BinaryOf(WithPosition(s_nan)) } }, "nan.gltf",
				{ "not a finite number", "nan" } },
			sBadModel{ "InfinitePosition",
				{ { "inf.gltf", MakeText(WithPosition(s_infinity), "inf.gltf") }, { "model.bin", BinaryOf(WithPosition(s_infinity)) } }, "inf.gltf",
				{ "not a finite number", "inf" } },
			sBadModel{ "ScaledBeyondAFloat", { { "big.obj", "v 0 0 0\nv 1e30 0 0\nv 0 1 0\nf 1 2 3\n" } }, "big.obj", { "beyond a float's range when scaled by 1e+10" },
				{ "--scale", "1e10" } }),
		[](const ::testing::TestParamInfo<sBadModel>& i_info) { return std::string(i_info.param.name); });
}

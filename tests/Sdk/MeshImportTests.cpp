// The mesh tool's import command, run as a user runs it: models of the test's own making in glTF
// (.gltf with its buffer, .glb) and OBJ (with its .mtl) in, mesh files out, and a table of bad models

#include "tests/Sdk/ModelFiles.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;

	constexpr std::uint32_t s_toolTimeout = 120000;

	// One run of the tool and what ReadMeshFile makes of its output. A test checks the exit code
	// and has_value before it looks into the mesh.
	struct sImport
	{
		sProgramResult result;
		std::optional<sMeshFile> mesh;
	};

	// Each test works in a temporary directory of its own. The tool is run inside it, so models
	// are named by bare file names, and those names come back unchanged in the messages that the
	// tests compare.
	class MeshImportTest : public ::testing::Test
	{
	protected:
		fs::path Path(const std::string& i_name) const { return m_directory.GetFolder() / i_name; }

		sImport Import(const std::string& i_model, const std::vector<std::string>& i_options = {}, const std::string& i_output = "out.mesh") const
		{
			// The options follow the two file names. Most tests leave the output at out.mesh, so a
			// second import in the same test replaces the first one's file; the mesh of a run
			// counts only if its exit code was 0.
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
		// Expected triangles go through the same GetTriangles as an imported mesh, so the two
		// lists can be compared whatever order the tool wrote them in. Every corner becomes a
		// vertex of its own here, numbered in 16 bits, which is ample for the few triangles of the
		// tests.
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
		// The child scales before the parent moves: corner (1, 1, 0) becomes (2, 2, 0) and then
		// (3, 2, 0). In the opposite order it would end at (4, 2, 0), so the expected bounds also
		// prove the order of the transforms.
		model.nodes = R"([{ "translation": [1, 0, 0], "children": [1] }, { "scale": [2, 2, 2], "mesh": 0 }])";
		return model;
	}
	// The quad after both nodes, in the mesh file's byte colours. Full and zero components are the
	// same in linear and sRGB, so no conversion shows in these numbers.
	const std::vector<tTriangle> s_colouredQuad = Sorted({ { V(1, 0, 0, 255, 0, 0), V(3, 0, 0, 255, 0, 0), V(3, 2, 0, 0, 255, 0) },
		{ V(1, 0, 0, 255, 0, 0), V(3, 2, 0, 0, 255, 0), V(1, 2, 0, 0, 255, 0) } });

	TEST_F(MeshImportTest, AGltfModelAndItsGlbGiveTheSameMeshWithTheNodeTransformsAndTheVertexColours)
	{
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		// The light is switched off so that the bytes are the model's own colours. With it they
		// would also depend on the way the quad faces.
		const sImport gltf = Import("quad.gltf", { "--no-light" });
		ASSERT_EQ(gltf.result.exitCode, 0) << gltf.result.standardError;
		EXPECT_EQ(gltf.result.standardOutput, "quad.gltf -> out.mesh: 4 vertices, 2 triangles, bounds (1, 0, 0) to (3, 2, 0)\n");
		EXPECT_EQ(gltf.result.standardError, "");
		ASSERT_TRUE(gltf.mesh.has_value());
		// The shared corners are shared in the file too
		EXPECT_EQ(gltf.mesh->vertices.size(), 4u);
		EXPECT_EQ(gltf.mesh->GetTriangles(), s_colouredQuad);

		ASSERT_TRUE(WriteGlb(Path("quad.glb"), ColouredQuad()));
		const sImport glb = Import("quad.glb", { "--no-light" }, "glb.mesh");
		ASSERT_EQ(glb.result.exitCode, 0) << glb.result.standardError;
		// Compared byte for byte, so the container the model came in may leave no trace in the
		// mesh file, not even in the order of its vertices.
		EXPECT_EQ(ReadFileBytes(Path("glb.mesh")), ReadFileBytes(Path("out.mesh")));
	}

	TEST_F(MeshImportTest, WithoutVertexColoursTheMaterialsBaseColourElseWhiteAndTheColourOptionOverAll)
	{
		sGltfModel model = ColouredQuad();
		model.colours.clear();
		// No vertex colours now, so the material decides. Its alpha of 0.5 is 127.5 of 255 and is
		// expected rounded up to 128.
		model.baseColour = "[0, 0, 1, 0.5]";
		ASSERT_TRUE(WriteGltf(Path("blue.gltf"), model, "blue.bin"));
		const sImport blue = Import("blue.gltf", { "--no-light" });
		ASSERT_EQ(blue.result.exitCode, 0) << blue.result.standardError;
		ASSERT_TRUE(blue.mesh.has_value());
		for (const auto& vertex : blue.mesh->vertices)
		{
			EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), std::vector<int>({ 0, 0, 255, 128 }));
		}

		model.baseColour.clear();
		// Each with a buffer of its own: one model.bin of the coloured quad would give plain.gltf indices beyond its vertices
		ASSERT_TRUE(WriteGltf(Path("plain.gltf"), model, "plain.bin"));
		// Has vertex colours, to show that --colour wins over them as well as over the base colour
		// of blue.gltf and over plain white.
		ASSERT_TRUE(WriteGltf(Path("coloured.gltf"), ColouredQuad(), "coloured.bin"));
		ASSERT_TRUE(WriteTextFile(Path("plain.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
		// The hex digits may be in either case, and --colour may stand before or after --no-light.
		// It also sets the alpha: blue.gltf has 0.5 of its own, yet 255 is expected.
		for (const auto& [file, options, colour] : { std::tuple{ "plain.gltf", std::vector<std::string>{ "--no-light" }, std::vector<int>{ 255, 255, 255, 255 } },
				 std::tuple{ "plain.obj", std::vector<std::string>{ "--no-light" }, std::vector<int>{ 255, 255, 255, 255 } },
				 std::tuple{ "plain.gltf", std::vector<std::string>{ "--colour", "20a0Ff", "--no-light" }, std::vector<int>{ 0x20, 0xA0, 0xFF, 255 } },
				 std::tuple{ "blue.gltf", std::vector<std::string>{ "--no-light", "--colour", "20a0Ff" }, std::vector<int>{ 0x20, 0xA0, 0xFF, 255 } },
				 std::tuple{ "coloured.gltf", std::vector<std::string>{ "--colour", "20a0Ff", "--no-light" }, std::vector<int>{ 0x20, 0xA0, 0xFF, 255 } } })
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
	// Goes with s_objModel, which names it as model.mtl. The bad model table uses s_objModel
	// without this text to get the error for a missing material library.
	constexpr const char* s_objMaterials = "newmtl red\nKd 1 0 0\n\nnewmtl blue\nKd 0 0 1\n";

	TEST_F(MeshImportTest, AnObjModelIsTriangulatedAndTakesItsMaterialsDiffuseColours)
	{
		ASSERT_TRUE(WriteTextFile(Path("model.obj"), s_objModel));
		ASSERT_TRUE(WriteTextFile(Path("model.mtl"), s_objMaterials));
		const sImport import = Import("model.obj", { "--no-light" });
		ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
		EXPECT_EQ(import.result.standardOutput, "model.obj -> out.mesh: 9 vertices, 5 triangles, bounds (0, 0, -1) to (1.5, 1, 0)\n");
		ASSERT_TRUE(import.mesh.has_value());
		const auto triangles = import.mesh->GetTriangles();
		// A face of n corners gives n - 2 triangles: the quad 2 and the pentagon 3. That makes 2 *
		// 3 = 6 red corners and 3 * 3 = 9 blue ones, which the counts at the end check.
		ASSERT_EQ(triangles.size(), 5u);
		std::size_t red = 0, blue = 0;
		for (const auto& triangle : triangles)
		{
			for (const auto& vertex : triangle)
			{
				// The depth tells the objects apart: front lies at z = 0 and back at z = -1. The
				// colours can then be checked without relying on the order of the triangles.
				const bool isFront = vertex.z == 0.0f;
				EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), (isFront ? std::vector<int>{ 255, 0, 0, 255 } : std::vector<int>{ 0, 0, 255, 255 }));
				(isFront ? red : blue) += 1;
			}
			// Counter-clockwise seen from +z, as the file's faces are
			const float area = (triangle[1].x - triangle[0].x) * (triangle[2].y - triangle[0].y) - (triangle[2].x - triangle[0].x) * (triangle[1].y - triangle[0].y);
			// The value is twice the signed area in the x-y plane. It is positive for a
			// counter-clockwise triangle, so a fan that turned a triangle round, or made one
			// without area, would fail here.
			EXPECT_GT(area, 0.0f);
		}
		EXPECT_EQ(red, 6u);
		EXPECT_EQ(blue, 9u);
	}

	TEST_F(MeshImportTest, TheOptionsTurnScaleAndFlipTheModel)
	{
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		// z up: (x, y, z) becomes (x, z, -y); then the scale; then the winding
		const sImport import = Import("quad.gltf", { "--up", "z", "--scale", "0.5", "--flip-winding", "--no-light" });
		ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
		EXPECT_EQ(import.result.standardOutput, "quad.gltf -> out.mesh: 4 vertices, 2 triangles, bounds (0.5, 0, -1) to (1.5, 0, 0)\n");
		ASSERT_TRUE(import.mesh.has_value());
		// Corner (3, 2, 0) turns to (3, 0, -2) and is halved to (1.5, 0, -1). The flipped winding
		// shows as the last two corners of each triangle changing places, while the first stays.
		EXPECT_EQ(import.mesh->GetTriangles(), Sorted({ { V(0.5f, 0, 0, 255, 0, 0), V(1.5f, 0, -1, 0, 255, 0), V(1.5f, 0, 0, 255, 0, 0) },
			{ V(0.5f, 0, 0, 255, 0, 0), V(0.5f, 0, -1, 0, 255, 0), V(1.5f, 0, -1, 0, 255, 0) } }));
	}

	// A cube of two units around the origin, its triangles counter-clockwise seen from outside
	sGltfModel Cube()
	{
		sGltfModel model;
		model.positions = { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } };
		// Two triangles for each side, in the order +z, -z, +x, -x, +y, -y: 12 triangles or 36
		// indices over 8 shared corners. The outward winding matters, since both CountOutward and
		// the light tests read the normals from it.
		model.indices = { 4, 5, 6, 4, 6, 7, 1, 0, 3, 1, 3, 2, 5, 1, 2, 5, 2, 6, 0, 4, 7, 0, 7, 3, 7, 6, 2, 7, 2, 3, 0, 1, 5, 0, 5, 4 };
		return model;
	}
	float Dot(const std::array<float, 3>& i_a, const std::array<float, 3>& i_b)
	{
		return i_a[0] * i_b[0] + i_a[1] * i_b[1] + i_a[2] * i_b[2];
	}
	std::array<float, 3> Minus(const sMeshVertex& i_a, const sMeshVertex& i_b)
	{
		return { i_a.x - i_b.x, i_a.y - i_b.y, i_a.z - i_b.z };
	}
	std::array<float, 3> NormalOf(const tTriangle& i_triangle)
	{
		// The cross product of two edges, not brought to length 1: its length is twice the
		// triangle's area, 4 for a triangle of the cube. The callers need only its sign or its
		// main axis.
		const auto a = Minus(i_triangle[1], i_triangle[0]), b = Minus(i_triangle[2], i_triangle[0]);
		return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
	}
	// The triangles whose fronts face away from the centre of the cube they belong to: the one at
	// x = i_offset or the one at x = -i_offset
	std::size_t CountOutward(const sMeshFile& i_mesh, const float i_offset)
	{
		std::size_t count = 0;
		for (const tTriangle& triangle : i_mesh.GetTriangles())
		{
			const float x = (triangle[0].x + triangle[1].x + triangle[2].x) / 3.0f, y = (triangle[0].y + triangle[1].y + triangle[2].y) / 3.0f,
						z = (triangle[0].z + triangle[1].z + triangle[2].z) / 3.0f;
			// The cubes are two units wide and centred at plus and minus i_offset. With an offset
			// of 2 they reach from 1 to 3 on either side, so the sign of the middle point's x is
			// enough to tell which cube a triangle belongs to.
			const float centre = (x > 0.0f) ? i_offset : -i_offset;
			// The front faces outward if the normal and the way from the cube's centre to the
			// triangle's middle point the same way, which makes their dot product positive. A
			// triangle that was turned round gives a negative one and isn't counted.
			count += (Dot(NormalOf(triangle), { x - centre, y, z }) > 0.0f) ? 1 : 0;
		}
		return count;
	}

	// One cube at x = 2 and a copy of it at x = -2 through a node that mirrors it (or two that
	// together don't); the copy's triangles must still face outward, whatever the mirror
	TEST_F(MeshImportTest, AMirroringNodeOrANegativeScaleKeepsTheFrontsOutside)
	{
		// The start of every node list below: a root with children 1 and 2, and node 1 with the
		// plain cube at x = 2. Each row closes the list with the copy, so its text must begin with
		// node 2 and end with the bracket.
		const std::string mirrored = R"([{ "children": [1, 2] }, { "translation": [2, 0, 0], "mesh": 0 }, )";
		for (const auto& [name, nodes, options, outward] : {
				 // Two cubes of 12 triangles give 24 outward fronts. In the row with two mirrors
				 // the child's y and the parent's x are both negated, which together is a turn, so
				 // nothing may be flipped there. With --flip-winding every front is to face
				 // inward, hence 0.
				 std::tuple{ "a node's scale mirrors x", mirrored + R"({ "translation": [-2, 0, 0], "scale": [-1, 1, 1], "mesh": 0 }])", std::vector<std::string>{}, 24u },
				 std::tuple{ "a node's matrix mirrors z", mirrored + R"({ "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -2, 0, 0, 1], "mesh": 0 }])",
					 std::vector<std::string>{}, 24u },
				 std::tuple{ "two mirrors make a turn", mirrored + R"({ "scale": [-1, 1, 1], "children": [3] }, { "translation": [2, 0, 0], "scale": [1, -1, 1], "mesh": 0 }])",
					 std::vector<std::string>{}, 24u },
				 std::tuple{ "and a negative scale", mirrored + R"({ "translation": [-2, 0, 0], "scale": [-1, 1, 1], "mesh": 0 }])", std::vector<std::string>{ "--scale", "-1" }, 24u },
				 std::tuple{ "and the flip asked for", mirrored + R"({ "translation": [-2, 0, 0], "scale": [-1, 1, 1], "mesh": 0 }])", std::vector<std::string>{ "--flip-winding" }, 0u } })
		{
			SCOPED_TRACE(name);
			sGltfModel model = Cube();
			model.nodes = nodes;
			ASSERT_TRUE(WriteGltf(Path("cubes.gltf"), model));
			const sImport import = Import("cubes.gltf", options);
			ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
			ASSERT_TRUE(import.mesh.has_value());
			// 2 cubes * 12 triangles * 3 corners. Checked before the count, so that a lost
			// triangle isn't taken for one that faces the wrong way.
			ASSERT_EQ(import.mesh->indices.size(), 72u);
			EXPECT_EQ(CountOutward(*import.mesh, 2.0f), outward);
		}
		// Said, since it changes the model
		const sImport scaled = Import("cubes.gltf", { "--scale", "-1" });
		// Uses cubes.gltf as the last row left it. Its name stands at the front of the message, as
		// in the tool's other lines about a model.
		EXPECT_NE(scaled.result.standardOutput.find("cubes.gltf: the negative scale mirrors the model, so its triangles were turned to keep their fronts outside\n"),
			std::string::npos) << scaled.result.standardOutput;
	}

	// glTF's colours are linear and RGB ones opaque; the mesh file's bytes are sRGB. OBJ's colours
	// and --colour are taken as they are.
	TEST_F(MeshImportTest, ColoursAreWrittenInSrgbAndRgbColoursAreOpaque)
	{
		struct sCase
		{
			const char* name;
			bool areBytes, isRgb;
			std::array<float, 4> colour;
			std::string baseColour;
			std::vector<int> expected;
		};
		// By the sRGB curve 0.6038 becomes 0.8, which is 204 of 255, and 0.2158 becomes about
		// 0.502, which is 128. Alpha stays linear, so 0.5 gives 128 as well. The VEC3 rows carry a
		// fourth value of 0 that must not reach the mesh: their alpha is to be 255.
		for (const sCase& row : { sCase{ "float VEC3", false, true, { 1.0f, 0.6038f, 0.0f, 0.0f }, "", { 255, 204, 0, 255 } },
				 sCase{ "normalized byte VEC3", true, true, { 1.0f, 0.6038f, 0.0f, 0.0f }, "", { 255, 204, 0, 255 } },
				 sCase{ "float VEC4 keeps its linear alpha", false, false, { 0.0f, 0.2158f, 1.0f, 0.5f }, "", { 0, 128, 255, 128 } },
				 sCase{ "base colour", false, false, {}, "[0.6038, 0.0, 1.0, 1.0]", { 204, 0, 255, 255 } } })
		{
			SCOPED_TRACE(row.name);
			sGltfModel model = ColouredQuad();
			// One colour for each of the quad's four corners, or none when the row tests the base
			// colour, because vertex colours would hide it.
			model.colours.assign(row.baseColour.empty() ? 4u : 0u, row.colour);
			model.areColoursBytes = row.areBytes;
			model.areColoursRgb = row.isRgb;
			model.baseColour = row.baseColour;
			ASSERT_TRUE(WriteGltf(Path("colour.gltf"), model));
			const sImport import = Import("colour.gltf", { "--no-light" });
			ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
			ASSERT_TRUE(import.mesh.has_value());
			for (const auto& vertex : import.mesh->vertices)
			{
				EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), row.expected);
			}
		}
		// The same 0.6038 that gave 204 in glTF must give 154 here, which is 0.6038 * 255 without
		// the curve. 9a in hex is 154 too, so both rows below expect the same bytes. colour.gltf
		// is still the one from the last row above.
		ASSERT_TRUE(WriteTextFile(Path("grey.obj"), "mtllib grey.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl grey\nf 1 2 3\n"));
		ASSERT_TRUE(WriteTextFile(Path("grey.mtl"), "newmtl grey\nKd 0.6038 0.6038 0.6038\n"));
		for (const auto& [model, options] : { std::pair{ "grey.obj", std::vector<std::string>{ "--no-light" } },
				 std::pair{ "colour.gltf", std::vector<std::string>{ "--no-light", "--colour", "9a9a9a" } } })
		{
			const sImport import = Import(model, options);
			ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
			ASSERT_TRUE(import.mesh.has_value());
			EXPECT_EQ(std::vector<int>({ import.mesh->vertices[0].r, import.mesh->vertices[0].a }), std::vector<int>({ 154, 255 })) << model;
		}
	}

	// Each side of a cube of one colour lit by its own normal, in one colour over the whole side: the
	// sides toward the light brighter, the others at the ambient 40 %
	TEST_F(MeshImportTest, TheLightIsBakedInPerFaceAcrossHardEdgesAndSmoothedOverGentleOnes)
	{
		sGltfModel cube = Cube();
		cube.baseColour = "[0.5776, 0.5776, 0.5776, 1]";    // 200 in sRGB
		ASSERT_TRUE(WriteGltf(Path("cube.gltf"), cube));
		// The red of the six sides, +x, -x, +y, -y, +z, -z
		const auto sides = [](const sMeshFile& i_mesh)
		{
			// Keeps a set for each side, so that a side passes only if all its corners have one
			// colour. A shade smoothed across the cube's hard edges would put more than one value
			// into a set.
			std::map<std::string, std::set<int>> reds;
			for (const tTriangle& triangle : i_mesh.GetTriangles())
			{
				const auto normal = NormalOf(triangle);
				// The normals of the cube lie along an axis and have length 4, so exactly one
				// component is above 0.5 and names the side.
				const std::size_t axis = (std::abs(normal[0]) > 0.5f) ? 0 : (std::abs(normal[1]) > 0.5f) ? 1 : 2;
				const std::string side = std::string(normal[axis] > 0.0f ? "+" : "-") + "xyz"[axis];
				for (const auto& vertex : triangle)
				{
					reds[side].insert(vertex.r);
				}
			}
			return reds;
		};
		using tSides = std::map<std::string, std::set<int>>;
		// The numbers fit a factor of 0.4 plus 0.8 times the cosine between normal and light. Away
		// from the light that is 200 * 0.4 = 80; the -y side, lit straight from below, gets 200 *
		// 1.2 = 240. The light's length of 2 doesn't count. Without light the 200 stays as it is.
		for (const auto& [options, expected] : {
				 std::tuple{ std::vector<std::string>{}, tSides{ { "+x", { 80 } }, { "-x", { 144 } }, { "+y", { 176 } }, { "-y", { 80 } }, { "+z", { 191 } }, { "-z", { 80 } } } },
				 std::tuple{ std::vector<std::string>{ "--light", "0,-2,0" }, tSides{ { "+x", { 80 } }, { "-x", { 80 } }, { "+y", { 80 } }, { "-y", { 240 } }, { "+z", { 80 } }, { "-z", { 80 } } } },
				 std::tuple{ std::vector<std::string>{ "--no-light" }, tSides{ { "+x", { 200 } }, { "-x", { 200 } }, { "+y", { 200 } }, { "-y", { 200 } }, { "+z", { 200 } }, { "-z", { 200 } } } } })
		{
			SCOPED_TRACE(options.empty() ? "the light" : options[0]);
			const sImport import = Import("cube.gltf", options);
			ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
			ASSERT_TRUE(import.mesh.has_value());
			EXPECT_EQ(sides(*import.mesh), expected);
		}

		// The sides of a 24-sided prism meet at 15 degrees: each corner's normal is its neighbours' too, so they
		// share their vertices, and the light changes round the side without a step
		std::string prism;
		// Each corner writes a bottom and a top vertex, so corner c has the OBJ numbers 2c + 1 and
		// 2c + 2. The negated sine makes the faces below run counter-clockwise seen from outside.
		for (int corner = 0; corner < 24; ++corner)
		{
			const double angle = corner * 2.0 * 3.14159265358979 / 24.0;
			prism += "v " + std::to_string(std::cos(angle)) + " 0 " + std::to_string(-std::sin(angle)) + "\nv " + std::to_string(std::cos(angle)) + " 1 "
				+ std::to_string(-std::sin(angle)) + "\n";
		}
		for (int side = 0; side < 24; ++side)
		{
			// The remainder joins the last side to the first: side 23 has a = 47 and b = 1.
			// Without it the face would name vertices 49 and 50, which don't exist.
			const int a = 2 * side + 1, b = 2 * ((side + 1) % 24) + 1;
			prism += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(b + 1) + " " + std::to_string(a + 1) + "\n";
		}
		ASSERT_TRUE(WriteTextFile(Path("prism.obj"), prism));
		const sImport round = Import("prism.obj");
		ASSERT_EQ(round.result.exitCode, 0) << round.result.standardError;
		ASSERT_TRUE(round.mesh.has_value());
		// 24 corners with a bottom and a top vertex each. Had the sides not shared their normals,
		// every side would need four vertices of its own, 96 in all.
		EXPECT_EQ(round.mesh->vertices.size(), 48u);
		std::set<int> reds;
		for (const auto& vertex : round.mesh->vertices)
		{
			reds.insert(vertex.r);
		}
		// A set holds each shade once. More than 8 of them shows a gradual change, although the
		// sides turned away from the light all have the ambient shade.
		EXPECT_GT(reds.size(), 8u);
	}

	TEST_F(MeshImportTest, CenterAndFitMoveAndSizeTheModelByItsBounds)
	{
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		// After its nodes the quad reaches from (1, 0, 0) to (3, 2, 0), so its size is 2. --fit 10
		// multiplies by 5 from the origin, giving 5 to 15 in x. Together with --fit, --scale 300
		// leaves no trace in the size. With --up z the centring must work on the turned model, as
		// its bounds are even in x and z.
		for (const auto& [options, bounds] : { std::pair{ std::vector<std::string>{ "--center" }, "bounds (-1, -1, 0) to (1, 1, 0)" },
				 std::pair{ std::vector<std::string>{ "--fit", "10" }, "bounds (5, 0, 0) to (15, 10, 0)" },
				 std::pair{ std::vector<std::string>{ "--fit", "1", "--center", "--scale", "300" }, "bounds (-0.5, -0.5, 0) to (0.5, 0.5, 0)" },
				 std::pair{ std::vector<std::string>{ "--center", "--up", "z" }, "bounds (-1, 0, -1) to (1, 0, 1)" } })
		{
			SCOPED_TRACE(options[0]);
			const sImport import = Import("quad.gltf", options);
			ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
			EXPECT_EQ(import.result.standardOutput, std::string("quad.gltf -> out.mesh: 4 vertices, 2 triangles, ") + bounds + "\n");
		}
	}

	// A bad option: the tool's usage error, exit 2, and nothing written
	TEST_F(MeshImportTest, BadOptionValuesAreRefusedWithTheirReason)
	{
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		// Some rows hold the whole message with the value it quotes, the others only its start.
		// The last row is a near miss of --center: it must be refused as unknown, not ignored.
		for (const auto& [options, reason] : { std::pair{ std::vector<std::string>{ "--fit", "0" }, "--fit wants a size greater than 0, not \"0\"" },
				 std::pair{ std::vector<std::string>{ "--fit", "-2" }, "--fit wants a size greater than 0" },
				 std::pair{ std::vector<std::string>{ "--fit", "big" }, "--fit wants a size greater than 0" },
				 std::pair{ std::vector<std::string>{ "--light", "0,0,0" }, "--light wants the direction the light comes from as X,Y,Z (not all 0), not \"0,0,0\"" },
				 std::pair{ std::vector<std::string>{ "--light", "1,2" }, "--light wants the direction" },
				 std::pair{ std::vector<std::string>{ "--light", "1,2,3," }, "--light wants the direction" },
				 std::pair{ std::vector<std::string>{ "--scale", "0" }, "--scale wants a finite number other than 0" },
				 std::pair{ std::vector<std::string>{ "--centre" }, "unknown option or option without its value: --centre (quellon-meshgen import --help lists them)" } })
		{
			SCOPED_TRACE(options[0] + " " + options.back());
			const sImport import = Import("quad.gltf", options);
			// 2 stands for a wrong command line, as opposed to 1 for a model that can't be
			// imported, which BadModelTest checks. The model here is good, so the option alone is
			// to blame.
			EXPECT_EQ(import.result.exitCode, 2);
			EXPECT_NE(import.result.standardError.find(reason), std::string::npos) << import.result.standardError;
			EXPECT_FALSE(fs::exists(Path("out.mesh")));
		}
	}

	TEST_F(MeshImportTest, TheUsageIsAskedForWithHelpAndNamesTheToolNotItsPath)
	{
		// Help that was asked for is a success: exit 0 and the text on standard output, even when
		// other arguments are there, such as a model that doesn't exist. The calls further down
		// lack arguments and get the usage on standard error with exit 2.
		for (const auto& arguments : { std::vector<std::string>{ "import", "--help" }, std::vector<std::string>{ "import", "model.obj", "-h" },
				 std::vector<std::string>{ "--help" } })
		{
			SCOPED_TRACE(arguments.back());
			const auto help = RunProgram(QUELLON_MESHGEN, m_directory.GetPath(), s_toolTimeout, arguments);
			EXPECT_EQ(help.exitCode, 0) << help.standardError;
			// rfind with position 0 looks only at the beginning, so this asks whether the output
			// starts with the text. Other tests use the same form.
			EXPECT_EQ(help.standardOutput.rfind("Usage: quellon-meshgen import MODEL OUT.mesh [options]\n", 0), 0u) << help.standardOutput;
			for (const char* const option : { "--center", "--fit SIZE", "--light X,Y,Z", "--no-light", "--split" })
			{
				EXPECT_NE(help.standardOutput.find(option), std::string::npos) << option;
			}
		}
		for (const auto& arguments : { std::vector<std::string>{}, std::vector<std::string>{ "import" }, std::vector<std::string>{ "import", "only.obj" } })
		{
			const auto usage = RunProgram(QUELLON_MESHGEN, m_directory.GetPath(), s_toolTimeout, arguments);
			EXPECT_EQ(usage.exitCode, 2);
			EXPECT_EQ(usage.standardError.rfind("Usage: quellon-meshgen import", 0), 0u) << usage.standardError;
			EXPECT_EQ(usage.standardError.find(QUELLON_MESHGEN), std::string::npos) << usage.standardError;
		}
	}

	// A triangle without area draws nothing and has no normal to light it
	TEST_F(MeshImportTest, TrianglesWithoutAreaAreLeftOutAndCounted)
	{
		// Only the first face has an area. The second names one corner three times, the third has
		// its corners on a line at x = 0, 1 and 2, and the last uses corner 2 twice. Vertex 4
		// belongs to a dropped face alone, so it is left out too, and the bounds end at x = 1.
		ASSERT_TRUE(WriteTextFile(Path("some.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nf 1 2 3\nf 1 1 1\nf 1 2 4\nf 2 3 2\n"));
		const sImport import = Import("some.obj");
		ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
		EXPECT_EQ(import.result.standardOutput,
			"some.obj: 3 of its triangles have no area after the transforms and were left out\nsome.obj -> out.mesh: 3 vertices, 1 triangles, bounds (0, 0, 0) to (1, 1, 0)\n");
		ASSERT_TRUE(import.mesh.has_value());
		EXPECT_EQ(import.mesh->indices.size(), 3u);
	}

	// A bad model: the files the case writes, the options, and what standard error must hold
	struct sBadModel
	{
		// Also the last part of the test's name in GoogleTest, so it may hold only letters, digits
		// and underscores and must differ from case to case.
		const char* name;
		std::vector<std::pair<std::string, std::string>> files;
		std::string model;
		// Every one of them must occur somewhere in standard error; their order isn't checked.
		std::vector<std::string> reasons;
		std::vector<std::string> options = {};
	};
	// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
	// sBadModel. Failures then show the case's name instead of the raw contents of its files.
	void PrintTo(const sBadModel& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	std::string MakeText(const sGltfModel& i_model, const std::string& i_name, const bool i_isGlb = false)
	{
		// Lets the writers make a real file and hands back its contents as a string, which a case
		// can hold. The directory goes away at the end, and with it the model.bin of a .gltf: a
		// case that needs the buffer adds it through BinaryOf, and MissingBuffer fails just
		// because it doesn't.
		cTemporaryDirectory directory;
		const fs::path path = directory.GetFolder() / i_name;
		(i_isGlb ? WriteGlb(path, i_model) : WriteGltf(path, i_model, "model.bin"));
		return ReadWholeText(path);
	}
	std::string BinaryOf(const sGltfModel& i_model)
	{
		// The buffer that belongs to the text from MakeText. Both must be made from the same model
		// and use the name model.bin, or the text would describe other data than the buffer holds.
		cTemporaryDirectory directory;
		WriteGltf(directory.GetFolder() / "model.gltf", i_model, "model.bin");
		return ReadWholeText(directory.GetFolder() / "model.bin");
	}

	// Triangles of which none shares a corner with another
	std::string ObjTriangles(const int i_count)
	{
		// Three vertices per triangle, so 22000 triangles have 66000 vertices: over the limit of
		// 65535. With only x changing from one triangle to the next, no two corners are at the
		// same place.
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
				// A row has i_columns + 1 vertices and OBJ counts from 1. In a 2 x 2 grid the quad
				// at row 1, column 0 starts at 1 * 3 + 0 + 1 = 4 and has the corners 4, 5, 8 and
				// 7, counter-clockwise.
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
		// Changes the y of the corner (1, 1, 0), which both triangles use. The value goes into the
		// binary buffer, where it can be a NaN or an infinity that JSON has no number for.
		model.positions[2][1] = i_value;
		return model;
	}

	// Over a file's 21845 triangles or 65535 vertices: parts that each fit, which together are the model
	TEST_F(MeshImportTest, SplitWritesAModelTooBigForOneFileAsPartsThatEachFit)
	{
		// 150 * 73 quads make 21900 triangles, 55 over the limit, on just 151 * 74 = 11174
		// vertices. So this model breaks the triangle limit alone, while loose.obj breaks the
		// vertex limit too and small.obj neither.
		ASSERT_TRUE(WriteTextFile(Path("dense.obj"), ObjGrid(150, 73)));
		ASSERT_TRUE(WriteTextFile(Path("loose.obj"), ObjTriangles(22000)));
		ASSERT_TRUE(WriteTextFile(Path("small.obj"), ObjGrid(2, 2)));
		for (const auto& [model, parts, triangleCount, line] : {
				 std::tuple{ "dense.obj", 2u, 21900u, "dense.obj -> dense.0.mesh and dense.1.mesh (2 parts): " },
				 std::tuple{ "loose.obj", 2u, 22000u, "loose.obj -> loose.0.mesh and loose.1.mesh (2 parts): 66000 vertices, 22000 triangles, " },
				 std::tuple{ "small.obj", 1u, 8u, "small.obj -> small.mesh: 9 vertices, 8 triangles, " } })
		{
			SCOPED_TRACE(model);
			const std::string stem = fs::path(model).stem().string();
			const sImport import = Import(model, { "--split", "--no-light" }, stem + ".mesh");
			ASSERT_EQ(import.result.exitCode, 0) << import.result.standardError;
			EXPECT_EQ(import.result.standardOutput.rfind(line, 0), 0u) << import.result.standardOutput;
			// The set and the count work together: a count that is too low means lost triangles,
			// and a set smaller than the count means that one was written twice.
			std::set<tTriangle> triangles;
			std::size_t count = 0;
			for (std::size_t part = 0; part < parts; ++part)
			{
				// Numbered names are used only when there is more than one part. A model that fits
				// keeps the plain name, even with --split.
				const fs::path path = Path((parts == 1) ? (stem + ".mesh") : (stem + "." + std::to_string(part) + ".mesh"));
				const auto mesh = ReadMeshFile(path);
				ASSERT_TRUE(mesh.has_value()) << path;
				EXPECT_LE(mesh->vertices.size(), 65535u);
				EXPECT_LE(mesh->indices.size(), 65535u);
				for (const tTriangle& triangle : mesh->GetTriangles())
				{
					triangles.insert(triangle);
					++count;
				}
			}
			EXPECT_EQ(count, triangleCount);
			EXPECT_EQ(triangles.size(), triangleCount);
			EXPECT_EQ(fs::exists(Path(stem + ".mesh")), parts == 1);
			// The number after the last part must be free, so that the tool wrote no more parts
			// than it reported.
			EXPECT_FALSE(fs::exists(Path(stem + "." + std::to_string(parts) + ".mesh")));
		}
	}

	// Parts of an earlier import that this one leaves are named, since the template would draw them
	TEST_F(MeshImportTest, PartsLeftFromAnEarlierSplitAreNamed)
	{
		ASSERT_TRUE(WriteTextFile(Path("dense.obj"), ObjGrid(150, 73)));
		ASSERT_TRUE(WriteTextFile(Path("small.obj"), ObjGrid(2, 2)));
		// Stands in for a third part of an earlier import. Its contents are no mesh, so the tool
		// must go by the name alone.
		ASSERT_TRUE(WriteTextFile(Path("model.2.mesh"), "left"));
		const sImport two = Import("dense.obj", { "--split" }, "model.mesh");
		ASSERT_EQ(two.result.exitCode, 0) << two.result.standardError;
		EXPECT_NE(two.result.standardOutput.find("\nmodel.2.mesh is left from an earlier import with --split; an application that draws every part it "
												 "finds (as the template does) draws it with these: delete it if it is not wanted\n"),
			std::string::npos) << two.result.standardOutput;
		// Now model.mesh is written as one file, so the two parts from the run above are left over
		// as well, and the message names the range from 0 to 2.
		const sImport one = Import("small.obj", {}, "model.mesh");
		ASSERT_EQ(one.result.exitCode, 0) << one.result.standardError;
		EXPECT_NE(one.result.standardOutput.find("\nmodel.0.mesh to model.2.mesh are left from an earlier import with --split; an application that draws "
												 "every part it finds (as the template does) draws them instead of model.mesh: delete them if they are not wanted\n"),
			std::string::npos) << one.result.standardOutput;
		// Nothing to say when there are none
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), ColouredQuad()));
		const sImport plain = Import("quad.gltf", {}, "quad.mesh");
		EXPECT_EQ(plain.result.standardOutput.find("left from"), std::string::npos) << plain.result.standardOutput;
	}

	// A node whose matrix is all zeros puts every corner at the origin
	sGltfModel Collapsed()
	{
		sGltfModel model = ColouredQuad();
		// Both triangles of the quad lose their area through this node, though they have one in
		// the file. The check for area must therefore come after the transforms.
		model.nodes = R"([{ "matrix": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], "mesh": 0 }])";
		return model;
	}

	// Adds the table of bad models to the import fixture, so that each case runs as a test of its
	// own in a fresh directory.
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
		// A case gives its files first and then the import, whose output is out.mesh as no other
		// name is passed. The checks for leftovers below look for that name.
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

	// Reach the tool through model.bin. The cases expect the error to print them as nan and inf.
	const float s_nan = std::numeric_limits<float>::quiet_NaN();
	const float s_infinity = std::numeric_limits<float>::infinity();

	// TruncatedGlb keeps 40 bytes: the 12-byte header, the first chunk's 8-byte header and 20
	// bytes of its JSON. NotAModel passes its length of 11, because the string begins with a zero
	// byte and would otherwise be empty. In ScaledBeyondAFloat 1e30 * 1e10 = 1e40 is beyond a
	// float's largest value of about 3.4e38, though the model itself is finite.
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
			sBadModel{ "OnlyTrianglesWithoutArea", { { "flat.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 1 1\nf 1 2 3\n" } }, "flat.obj",
				{ "none of the model's 2 triangles has an area" } },
			sBadModel{ "CollapsedByItsNode", { { "zero.gltf", MakeText(Collapsed(), "zero.gltf") }, { "model.bin", BinaryOf(Collapsed()) } }, "zero.gltf",
				{ "none of the model's 2 triangles has an area" } },
			sBadModel{ "ScaledBeyondAFloat", { { "big.obj", "v 0 0 0\nv 1e30 0 0\nv 0 1 0\nf 1 2 3\n" } }, "big.obj", { "beyond a float's range when scaled by 1e+10" },
				{ "--scale", "1e10" } }),
		[](const ::testing::TestParamInfo<sBadModel>& i_info) { return std::string(i_info.param.name); });
}

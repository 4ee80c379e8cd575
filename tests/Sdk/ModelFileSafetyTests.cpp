// The import command against hostile and odd files, as an attacker or a careless user would give
// them: what it refuses before the model library reads a byte, what it reads of an OBJ's material
// libraries, and what it never overwrites

#include "tests/Sdk/ModelFiles.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <set>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;

	// Generous: a refusal comes at once, and a hang or a runaway allocation is what these cases catch
	constexpr std::uint32_t s_toolTimeout = 60000;

	// Runs the import tool as a child process in a folder of the test's own, so that a crash, a
	// hang or an early exit of the tool reaches the test as a result to check and does not end the
	// test program.
	class ModelFileSafetyTest : public ::testing::Test
	{
	protected:
		fs::path Path(const std::string& i_name) const { return m_directory.GetFolder() / i_name; }
		// The temporary folder is the tool's working folder, so models and outputs are given as
		// relative names. The messages repeat those names as given, which lets the cases compare
		// whole lines without knowing where the folder lies.
		sProgramResult Import(const std::string& i_model, const std::string& i_output = "out.mesh") const
		{
			return RunProgram(QUELLON_MESHGEN, m_directory.GetPath(), s_toolTimeout, { "import", i_model, i_output });
		}
		// Names of the top level only, without opening anything, so a FIFO in the folder can't
		// block it. A set makes two listings comparable whatever order the directory gives them
		// in. It tells of files added or gone, not of changed contents; a test that cares about
		// those reads the bytes too.
		std::set<std::string> ListFolder() const
		{
			std::set<std::string> names;
			for (const auto& entry : fs::directory_iterator(m_directory.GetFolder()))
			{
				names.insert(entry.path().filename().string());
			}
			return names;
		}

		// GoogleTest builds a new fixture for each test and each parameter, so no case sees the
		// files of another.
		cTemporaryDirectory m_directory;
	};

	// A unit square of two triangles that share the diagonal from corner 0 to corner 2. Its buffer
	// takes 60 bytes: 4 positions of 12 bytes and 6 indices of 2, the number that the case
	// BufferLongerThanItsViews expects in its message.
	sGltfModel Quad()
	{
		sGltfModel model;
		model.positions = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
		model.indices = { 0, 1, 2, 0, 2, 3 };
		return model;
	}

	// The quad's JSON with one text replaced
	std::string QuadText(const std::string& i_from, const std::string& i_to, const sGltfModel& i_model = Quad())
	{
		// Written to a folder of its own, so that neither the untouched model nor its buffer turns
		// up in the folder of the calling test.
		cTemporaryDirectory directory;
		const fs::path path = directory.GetFolder() / "model.gltf";
		WriteGltf(path, i_model);
		std::string text = ReadWholeText(path);
		// Only the first match is replaced, and i_from must match the writer's text to the space.
		// If it is not found, the text comes back unchanged, and the case then fails for want of
		// its expected reason.
		const std::size_t at = text.find(i_from);
		if (at != std::string::npos)
		{
			text.replace(at, i_from.size(), i_to);
		}
		return text;
	}

	// i_levels nodes, each listing the next twice: 2^(i_levels - 1) paths to the one mesh
	sGltfModel Graph(const int i_levels)
	{
		// Graph(3) gives [{ "children": [1, 1] }, { "children": [2, 2] }, { "mesh": 0 }]: 4 paths
		// to the mesh, and 1 + 2 + 4 = 7 nodes once flattened. In general that is 2^i_levels - 1
		// nodes, from a text that grows only linearly.
		sGltfModel model = Quad();
		model.nodes = "[";
		// Stops one short of i_levels, since the last node is the leaf with the mesh. Every child
		// number is greater than its parent's, so the graph has no cycle and only its size can be
		// refused.
		for (int node = 0; node + 1 < i_levels; ++node)
		{
			model.nodes += "{ \"children\": [" + std::to_string(node + 1) + ", " + std::to_string(node + 1) + "] }, ";
		}
		model.nodes += "{ \"mesh\": 0 }]";
		return model;
	}

	// One model that must be refused, with the reasons the tool must give for it.
	struct sHostileModel
	{
		// Becomes the last part of the test's name, so it must be unique among the cases and made
		// of letters, digits and underscores only, or GoogleTest rejects it.
		const char* name;
		// Writes the model (and what it names) into the current folder
		std::function<void(const fs::path& i_folder)> write;
		// The path given to the tool, relative to the folder. Standard error must begin with it,
		// followed by a colon and a space.
		std::string model;
		// Each must occur somewhere in standard error; their order there is not checked. They tie
		// the refusal to its intended cause, as exit code 1 alone would also come from an
		// unrelated failure.
		std::vector<std::string> reasons;
	};
	// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it,
	// a case would be shown as the raw bytes of the struct.
	void PrintTo(const sHostileModel& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	class HostileModelTest : public ModelFileSafetyTest, public ::testing::WithParamInterface<sHostileModel>
	{
	};

	TEST_P(HostileModelTest, IsRefusedAtOnceWithItsReasonAndNothingWritten)
	{
		const sHostileModel& hostile = GetParam();
		hostile.write(m_directory.GetFolder());
		// Taken after the case has written its files, so that the comparison at the end sees only
		// what the tool itself added or removed, be it out.mesh or a temporary file.
		const std::set<std::string> before = ListFolder();
		const sProgramResult result = Import(hostile.model);
		// A run that was stopped at the timeout has no exit code or messages worth comparing, so
		// the test ends here.
		ASSERT_FALSE(result.isTimedOut) << "the import hung";
		// Tells a crash from a refusal: a stack overflow on deep nesting, for example, would end
		// the tool by a signal.
		EXPECT_EQ(result.terminatingSignal, 0);
		EXPECT_EQ(result.exitCode, 1) << result.standardError;
		EXPECT_EQ(result.standardOutput, "");
		// rfind with position 0 can match only at the very start, so this checks a prefix.
		EXPECT_EQ(result.standardError.rfind(hostile.model + ": ", 0), 0u) << result.standardError;
		for (const std::string& reason : hostile.reasons)
		{
			EXPECT_NE(result.standardError.find(reason), std::string::npos) << "expected: " << reason << "\nstandard error: " << result.standardError;
		}
		EXPECT_EQ(ListFolder(), before);
	}

	// Puts i_json beside a real buffer. WriteGltf writes both a JSON file and model.bin; the JSON
	// is then thrown away and i_json takes its place as model.gltf. So the edited text is the only
	// thing wrong with the model, unless the case changes the buffer as well.
	const auto s_writeQuadBuffer = [](const fs::path& i_folder, const std::string& i_json)
	{
		WriteGltf(i_folder / "scratch.gltf", Quad());
		WriteTextFile(i_folder / "model.gltf", i_json);
		fs::remove(i_folder / "scratch.gltf");
	};

	INSTANTIATE_TEST_SUITE_P(ModelFileSafety, HostileModelTest,
		::testing::Values(
			// 2^40 paths to one quad: counted on the graph, never walked
			sHostileModel{ "NodeGraphOfATrillionPaths", [](const fs::path& i_folder) { WriteGltf(i_folder / "graph.gltf", Graph(41)); }, "graph.gltf",
				{ "its node graph flattens into 2199023255551 nodes", "more than the 100000 that are read" } },
			sHostileModel{ "NodeListedMoreTimesThanTrianglesFit",
				[](const fs::path& i_folder)
				{
					// Node 0 lists node 1 11000 times: once in the opening text and 10999 times in
					// the loop. At 2 triangles a quad that makes 22000, above the 21845 allowed,
					// while the 11001 flattened nodes stay well below the limit of 100000. So it
					// is the triangle count that refuses this model, not the node count.
					sGltfModel model = Quad();
					model.nodes = "[{ \"children\": [1" ;
					for (int child = 1; child < 11000; ++child)
					{
						model.nodes += ", 1";
					}
					model.nodes += "] }, { \"mesh\": 0 }]";
					WriteGltf(i_folder / "copies.gltf", model);
				},
				"copies.gltf", { "the model has 22000 triangles once its node graph is flattened", "at most 21845 triangles" } },
			sHostileModel{ "NodeGraphWithACycle",
				[](const fs::path& i_folder)
				{
					sGltfModel model = Quad();
					// Each node is the other's child, so a walk without a check would never end,
					// and neither node is a root.
					model.nodes = R"([{ "mesh": 0, "children": [1] }, { "children": [0] }])";
					WriteGltf(i_folder / "cycle.gltf", model);
				},
				"cycle.gltf", { "the node graph has a cycle" } },
			sHostileModel{ "JsonNestedDeeperThanTheLibraryCan",
				[](const fs::path& i_folder)
				{ s_writeQuadBuffer(i_folder, QuadText(R"("asset": {)", R"("extras": )" + std::string(200000, '[') + std::string(200000, ']') + R"(, "asset": {)")); },
				"model.gltf", { "nests arrays and objects more than 512 levels deep" } },
			sHostileModel{ "GltfOfVersion1", [](const fs::path& i_folder) { s_writeQuadBuffer(i_folder, QuadText(R"("version": "2.0")", R"("version": "1.0")")); },
				"model.gltf", { "it is glTF of version \"1.0\"; only glTF 2.0 is read" } },
			sHostileModel{ "GlbOfVersion1",
				[](const fs::path& i_folder)
				{
					WriteGlb(i_folder / "model.glb", Quad());
					std::vector<std::uint8_t> bytes = ReadFileBytes(i_folder / "model.glb");
					// A GLB starts with 4 bytes of magic, then the version as a little-endian
					// 32-bit number. Byte 4 is its low byte, so 2 becomes 1 and the rest of the
					// file stays valid.
					bytes[4] = 1;
					WriteFileBytes(i_folder / "model.glb", bytes);
				},
				"model.glb", { "binary glTF of version 1; only glTF 2.0 is read" } },
			sHostileModel{ "AnotherFormat", [](const fs::path& i_folder) { WriteTextFile(i_folder / "model.fbx", "; FBX 7.4.0 project file\n"); }, "model.fbx",
				{ "only glTF 2.0 (.gltf, .glb) and Wavefront OBJ (.obj) files are imported", "\".fbx\"" } },
			sHostileModel{ "IndexBeyondThePositions",
				[](const fs::path& i_folder)
				{
					sGltfModel model = Quad();
					// Only the last index is out of range: with 4 positions, 3 is the highest
					// allowed.
					model.indices = { 0, 1, 2, 0, 2, 255 };
					WriteGltf(i_folder / "model.gltf", model);
				},
				"model.gltf", { "primitive 0 of mesh 0 has the index 255, but only 4 vertices" } },
			sHostileModel{ "BufferOfAnAbsolutePath", [](const fs::path& i_folder) { s_writeQuadBuffer(i_folder, QuadText(R"("uri": "model.bin")", R"("uri": "/etc/passwd")")); },
				"model.gltf", { "buffer 0's URI \"/etc/passwd\" is absolute" } },
			sHostileModel{ "BufferOfAFileUri", [](const fs::path& i_folder) { s_writeQuadBuffer(i_folder, QuadText(R"("uri": "model.bin")", R"("uri": "file:///etc/passwd")")); },
				"model.gltf", { "is absolute" } },
			sHostileModel{ "BufferTwoFoldersUp",
				[](const fs::path& i_folder)
				{
					fs::create_directories(i_folder / "a" / "b");
					// The buffer name is taken from the model's folder, so the buffer lands in
					// i_folder itself. It exists and could be read, which leaves its place as the
					// only reason to refuse it.
					WriteGltf(i_folder / "a" / "b" / "model.gltf", Quad(), "../../model.bin");
				},
				"a/b/model.gltf", { "the buffer \"../../model.bin\" lies outside the model's folder" } },
			sHostileModel{ "BufferUpAndOutOfTheFolder",
				[](const fs::path& i_folder)
				{
					fs::create_directory(i_folder / "model");
					WriteGltf(i_folder / "model" / "model.gltf", Quad(), "../model.bin");
				},
				"model/model.gltf", { "the buffer \"../model.bin\" lies outside the model's folder" } },
			sHostileModel{ "BufferThroughALinkOutOfTheFolder",
				[](const fs::path& i_folder)
				{
					fs::create_directory(i_folder / "model");
					WriteGltf(i_folder / "model" / "model.gltf", Quad(), "../outside.bin");
					// The buffer is renamed so that it can be reached only through the link. The
					// link's target is relative to the folder the link is in, so
					// "../elsewhere.bin" leads from model/ back up to i_folder.
					fs::rename(i_folder / "outside.bin", i_folder / "elsewhere.bin");
					fs::create_symlink("../elsewhere.bin", i_folder / "model" / "link.bin");
					const std::string text = ReadWholeText(i_folder / "model" / "model.gltf");
					// Swaps the buffer's name in the JSON; 14 is the length of "../outside.bin".
					// The new name, "link.bin", looks as if it lies inside the model's folder, and
					// only following the link shows that it does not.
					WriteTextFile(i_folder / "model" / "model.gltf", text.substr(0, text.find("../outside.bin")) + "link.bin" + text.substr(text.find("../outside.bin") + 14));
				},
				"model/model.gltf", { "the buffer \"link.bin\" lies outside the model's folder (its links followed)" } },
			sHostileModel{ "BufferThatIsAFifo",
				[](const fs::path& i_folder)
				{
					// Opening a FIFO to read waits until someone opens it to write, and nobody
					// does here. A tool that opened the buffer before checking its type would hang
					// until the timeout.
					s_writeQuadBuffer(i_folder, QuadText(R"("uri": "model.bin")", R"("uri": "pipe")"));
					ASSERT_EQ(::mkfifo((i_folder / "pipe").c_str(), 0644), 0);
				},
				"model.gltf", { "the buffer \"pipe\" is not a regular file" } },
			sHostileModel{ "BufferLongerThanItsViews",
				[](const fs::path& i_folder)
				{
					const std::string text = QuadText("", "");
					// Moves to the first digit of the last byteLength in the text, as the searched
					// text is 14 characters long. The replacement runs up to the next space, so
					// the writer must put one straight after the number.
					const std::size_t at = text.rfind("\"byteLength\": ") + 14;
					s_writeQuadBuffer(i_folder, text.substr(0, at) + "4096" + text.substr(text.find(' ', at)));
					std::vector<std::uint8_t> bytes = ReadFileBytes(i_folder / "model.bin");
					// The file grows along with the declared length, so that the two agree. What
					// is left to refuse is the 4036 bytes that no view uses.
					bytes.resize(4096);
					WriteFileBytes(i_folder / "model.bin", bytes);
				},
				"model.gltf", { "buffer 0 declares 4096 bytes, but its buffer views use only 60" } },
			sHostileModel{ "BuffersOfFourGigabytes",
				[](const fs::path& i_folder)
				{
					const std::string text = QuadText("", "");
					const std::size_t at = text.rfind("\"byteLength\": ") + 14;
					// The buffer file keeps its 60 bytes. The declared 4000000000 alone is above
					// 1024 MiB, which is 1073741824 bytes, so the refusal must come from the JSON,
					// before any memory of that size is asked for.
					s_writeQuadBuffer(i_folder, text.substr(0, at) + "4000000000" + text.substr(text.find(' ', at)));
				},
				"model.gltf", { "its buffers declare more than 1024 MiB" } },
			sHostileModel{ "Utf16Obj",
				[](const fs::path& i_folder)
				{
					const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
					// The byte order mark of little-endian UTF-16. The text is plain ASCII, so
					// each character becomes its own byte followed by a zero.
					std::vector<std::uint8_t> bytes{ 0xFF, 0xFE };
					for (const char c : text)
					{
						bytes.push_back(static_cast<std::uint8_t>(c));
						bytes.push_back(0);
					}
					WriteFileBytes(i_folder / "model.obj", bytes);
				},
				"model.obj", { "it is UTF-16 text", "save it as UTF-8" } },
			sHostileModel{ "MaterialLibraryThatIsAFifo",
				[](const fs::path& i_folder)
				{
					WriteTextFile(i_folder / "model.obj", "mtllib pipe.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
					ASSERT_EQ(::mkfifo((i_folder / "pipe.mtl").c_str(), 0644), 0);
				},
				"model.obj", { "the material library \"pipe.mtl\" is not a regular file" } }),
		[](const ::testing::TestParamInfo<sHostileModel>& i_info) { return std::string(i_info.param.name); });

	// Colours of an OBJ's triangles, told apart by their x
	struct sObjCase
	{
		const char* name;
		// Pairs of a file's name and its contents.
		std::vector<std::pair<std::string, std::string>> files;
		// The colour of the triangle at x = 0, and of the one at x = 10 when the model has it
		std::vector<std::vector<int>> colours;
		// Compared as a whole, not searched, so an extra warning fails the case too.
		std::string standardError;
	};

	TEST_F(ModelFileSafetyTest, AnObjsMaterialLibrariesAreReadAsItNamesThemAndAMaterialOfNoneIsWhite)
	{
		const std::string redMaterial = "newmtl red\nKd 1 0 0\n";
		// blue.png is never written. The import must succeed all the same, and count the texture
		// from the library's text.
		const std::string blueMaterial = "newmtl blue\nKd 0 0 1\nmap_Kd blue.png\n";
		// Six vertices for two triangles, one starting at x = 0 and the other at x = 10. Cases
		// with a single face leave the last three vertices unused.
		const std::string twoTriangles = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 10 0 0\nv 11 0 0\nv 10 1 0\n";
		const std::vector<int> red{ 255, 0, 0, 255 }, blue{ 0, 0, 255, 255 }, white{ 255, 255, 255, 255 };
		// In an mtllib line a space may separate two names or belong to one, so there is a case
		// for each reading. The name with a space also ends in a carriage return, which must not
		// be taken as part of it.
		const sObjCase cases[] = {
			{ "two libraries on one line", { { "model.obj", "mtllib a.mtl b.mtl\n" + twoTriangles + "usemtl red\nf 1 2 3\nusemtl blue\nf 4 5 6\n" },
				{ "a.mtl", redMaterial }, { "b.mtl", blueMaterial } }, { red, blue }, "model.obj: note: 1 texture is not read (a mesh file holds a colour per vertex)\n" },
			{ "two mtllib lines", { { "model.obj", "mtllib a.mtl\nmtllib b.mtl\n" + twoTriangles + "usemtl blue\nf 1 2 3\nusemtl red\nf 4 5 6\n" },
				{ "a.mtl", redMaterial }, { "b.mtl", blueMaterial } }, { blue, red }, "model.obj: note: 1 texture is not read (a mesh file holds a colour per vertex)\n" },
			{ "one library with a space in its name", { { "model.obj", "mtllib my paint.mtl\r\n" + twoTriangles + "usemtl red\nf 1 2 3\n" }, { "my paint.mtl", redMaterial } },
				{ red }, "" },
			{ "a material that no library defines", { { "model.obj", "mtllib a.mtl\n" + twoTriangles + "usemtl nosuch\nf 1 2 3\nusemtl red\nf 4 5 6\n" }, { "a.mtl", redMaterial } },
				{ white, red }, "" },
			{ "a material without any library", { { "model.obj", twoTriangles + "usemtl red\nf 1 2 3\n" } }, { white }, "" },
		};
		for (const sObjCase& c : cases)
		{
			SCOPED_TRACE(c.name);
			// A new folder for each case, or the libraries of an earlier one would still be there
			// for a case that must find none.
			const cTemporaryDirectory directory;
			for (const auto& [name, contents] : c.files)
			{
				ASSERT_TRUE(WriteTextFile(directory.GetFolder() / name, contents));
			}
			// Unlit, so that each corner keeps its material's colour as written
			const sProgramResult result = RunProgram(QUELLON_MESHGEN, directory.GetPath(), s_toolTimeout, { "import", "--no-light", "model.obj", "out.mesh" });
			ASSERT_EQ(result.exitCode, 0) << result.standardError;
			EXPECT_EQ(result.standardError, c.standardError);
			const std::optional<sMeshFile> mesh = ReadMeshFile(directory.GetFolder() / "out.mesh");
			ASSERT_TRUE(mesh.has_value());
			const auto triangles = mesh->GetTriangles();
			// Must hold before the loop, which picks an expected colour by position: a model with
			// one triangle has only colours[0].
			ASSERT_EQ(triangles.size(), c.colours.size());
			for (std::size_t index = 0; index < triangles.size(); ++index)
			{
				for (const sMeshVertex& vertex : triangles[index])
				{
					// The triangle is known by its x, not by its index, so the order of triangles
					// in the mesh file is free. Corners at x = 0 and 1 belong to the first colour,
					// those at 10 and 11 to the second.
					EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), c.colours[(vertex.x >= 10.0f) ? 1 : 0]) << vertex.x;
				}
			}
		}
	}

	TEST_F(ModelFileSafetyTest, AGltfsImagesAreSaidToBeDropped)
	{
		sGltfModel model = Quad();
		// The text is put into the JSON as it stands, so it can close the array of nodes and add
		// an "images" key after it. Neither image exists as a file, and the import must still
		// succeed.
		model.nodes = R"([{ "mesh": 0 }], "images": [{ "uri": "a.png" }, { "uri": "b.png" }])";
		ASSERT_TRUE(WriteGltf(Path("model.gltf"), model));
		const sProgramResult result = Import("model.gltf");
		ASSERT_EQ(result.exitCode, 0) << result.standardError;
		EXPECT_EQ(result.standardError, "model.gltf: note: 2 textures are not read (a mesh file holds a colour per vertex)\n");
	}

	// The output is the model or a file it reads: under its own name, another, a link or a hard link
	TEST_F(ModelFileSafetyTest, TheOutputIsNeverTheModelOrAFileItReads)
	{
		ASSERT_TRUE(WriteTextFile(Path("keep.obj"), "mtllib keep.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n"));
		ASSERT_TRUE(WriteTextFile(Path("keep.mtl"), "newmtl red\nKd 1 0 0\n"));
		ASSERT_TRUE(WriteGltf(Path("quad.gltf"), Quad(), "quad.bin"));
		fs::create_symlink("keep.obj", Path("link.mesh"));
		// A hard link is the same file under a second name, with no link to follow. Neither
		// comparing names nor resolving links shows that hard.mesh is quad.bin; only the identity
		// of the file does.
		fs::create_hard_link(Path("quad.bin"), Path("hard.mesh"));
		// Reads all four files anew at each call, so that the copy from before the imports can be
		// compared with one from after them.
		const auto contents = [&] { return std::vector{ ReadFileBytes(Path("keep.obj")), ReadFileBytes(Path("keep.mtl")), ReadFileBytes(Path("quad.gltf")), ReadFileBytes(Path("quad.bin")) }; };
		const auto before = contents();
		const std::set<std::string> files = ListFolder();
		// The model, the output and the start of the expected message.
		const std::tuple<std::string, std::string, std::string> cases[] = {
			{ "keep.obj", "keep.obj", "The file \"keep.obj\" can't be written: it is the model \"keep.obj\" itself" },
			{ "keep.obj", "./keep.obj", "The file \"./keep.obj\" can't be written: it is the model \"keep.obj\" itself" },
			{ "keep.obj", "keep.mtl", "The file \"keep.mtl\" can't be written: it is \"" },
			{ "keep.obj", "link.mesh", "The file \"link.mesh\" can't be written: it is the model \"keep.obj\" itself" },
			{ "quad.gltf", "quad.bin", "The file \"quad.bin\" can't be written: it is \"" },
			{ "quad.gltf", "hard.mesh", "The file \"hard.mesh\" can't be written: it is \"" },
		};
		for (const auto& [model, output, message] : cases)
		{
			SCOPED_TRACE(output);
			const sProgramResult result = Import(model, output);
			EXPECT_EQ(result.exitCode, 1) << result.standardError;
			EXPECT_EQ(result.standardError.rfind(message, 0), 0u) << result.standardError;
			EXPECT_EQ(result.standardOutput, "");
		}
		// An output opened for writing before the check would already be cut to nothing when the
		// refusal is printed, so the exit code and message are not enough.
		EXPECT_EQ(contents(), before);
		EXPECT_EQ(ListFolder(), files);
	}

	TEST_F(ModelFileSafetyTest, TheOutputReplacesARegularFileOnlyKeepingItsModeAndTakesALongName)
	{
		ASSERT_TRUE(WriteTextFile(Path("model.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
		// Neither a FIFO (no reader: a write would wait forever) nor a device becomes a mesh file
		ASSERT_EQ(::mkfifo(Path("pipe.mesh").c_str(), 0644), 0);
		std::vector<std::string> specials{ "pipe.mesh" };
		// Making a device node takes root's rights, and may fail even for root, as in a container.
		// The device is then left out and the FIFO is still tested.
		if (::geteuid() == 0)
		{
			// A null device of the test's own, so that a fault never touches the system's
			if (::mknod(Path("null.mesh").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
			{
				specials.push_back("null.mesh");
			}
		}
		for (const std::string& special : specials)
		{
			SCOPED_TRACE(special);
			const sProgramResult result = Import("model.obj", special);
			ASSERT_FALSE(result.isTimedOut);
			EXPECT_EQ(result.exitCode, 1) << result.standardError;
			EXPECT_NE(result.standardError.find("The file \"" + special + "\" can't be written: it is not a regular file"), std::string::npos) << result.standardError;
			struct stat status;
			// lstat does not follow links, so this looks at the entry itself: a mesh renamed over
			// the special file would show up here as a regular file.
			ASSERT_EQ(::lstat(Path(special).c_str(), &status), 0);
			EXPECT_TRUE((special == "pipe.mesh") ? S_ISFIFO(status.st_mode) : S_ISCHR(status.st_mode));
		}

		// As cp writes through a link: the link stays, and the file it names takes the mesh, keeping
		// its mode; a link to a FIFO (as /dev/stdout is to a pipe) or to nothing is refused
		fs::create_directory(Path("elsewhere"));
		ASSERT_TRUE(WriteTextFile(Path("elsewhere/installed.mesh"), "old"));
		// Mode 0600 differs from the 0644 that a new file gets under the common umask of 022, so a
		// mode that was not carried over is noticed.
		fs::permissions(Path("elsewhere/installed.mesh"), fs::perms::owner_read | fs::perms::owner_write);
		fs::create_symlink("elsewhere/installed.mesh", Path("link.mesh"));
		const sProgramResult throughLink = Import("model.obj", "link.mesh");
		EXPECT_EQ(throughLink.exitCode, 0) << throughLink.standardError;
		EXPECT_TRUE(fs::is_symlink(Path("link.mesh")));
		EXPECT_TRUE(ReadMeshFile(Path("elsewhere/installed.mesh")).has_value());
		// The mask leaves only the nine permission bits to compare.
		EXPECT_EQ(fs::status(Path("elsewhere/installed.mesh")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
		fs::create_symlink("pipe.mesh", Path("pipe-link.mesh"));
		fs::create_symlink("nothing.mesh", Path("dangling.mesh"));
		for (const auto& [link, reason] : { std::pair{ "pipe-link.mesh", "it is not a regular file" }, std::pair{ "dangling.mesh", "it is a link to nothing" } })
		{
			const sProgramResult result = Import("model.obj", link);
			ASSERT_FALSE(result.isTimedOut);
			EXPECT_EQ(result.exitCode, 1) << result.standardError;
			EXPECT_EQ(result.standardError.rfind(std::string("The file \"") + link + "\" can't be written: " + reason, 0), 0u) << result.standardError;
			EXPECT_TRUE(fs::is_symlink(Path(link)));
		}
		EXPECT_TRUE(fs::is_fifo(Path("pipe.mesh")));
		// Writing through the dangling link would have created the file it names.
		EXPECT_FALSE(fs::exists(Path("nothing.mesh")));

		// A file that is replaced keeps its mode whatever the umask
		for (const fs::perms mode : { fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read })
		{
			ASSERT_TRUE(WriteTextFile(Path("kept.mesh"), "old"));
			fs::permissions(Path("kept.mesh"), mode);
			// Of the two modes, 0600 lets the owner write and must be replaced, while 0444 lets
			// nobody write and must be refused.
			const bool isReadOnly = (mode & fs::perms::owner_write) == fs::perms::none;
			sProgramResult result;
			if (isReadOnly && (::geteuid() == 0))
			{
				// Root may write anything: the refusal is seen as nobody, through a copy of the tool in
				// this folder (the build's own may lie in a folder private to root)
				fs::copy_file(QUELLON_MESHGEN, Path("meshgen"), fs::copy_options::overwrite_existing);
				// The other user must be able to enter the folder, run the copy and create files
				// beside the output. With the folder open to all, the mode of kept.mesh is the
				// only thing that can refuse the write.
				fs::permissions(m_directory.GetFolder(), fs::perms::all);
				fs::permissions(Path("meshgen"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
				// Makes the other user the owner, so that the owner's bits decide, as they do when
				// the tests run without root. A group of -1 leaves the group unchanged.
				ASSERT_EQ(::chown(Path("kept.mesh").c_str(), 65534, static_cast<gid_t>(-1)), 0);
				// setpriv changes the user and group and then runs the copy in its own place, so
				// the exit code and messages are the tool's. The extra groups are cleared because
				// changing the user alone would keep root's.
				result = RunProgram("/usr/bin/setpriv", m_directory.GetPath(), s_toolTimeout,
					{ "--reuid=65534", "--regid=65534", "--clear-groups", Path("meshgen").string(), "import", "model.obj", "kept.mesh" });
			}
			else
			{
				result = Import("model.obj", "kept.mesh");
			}
			if (isReadOnly)
			{
				// As cp refuses it
				EXPECT_EQ(result.exitCode, 1) << result.standardError;
				EXPECT_NE(result.standardError.find("The file \"kept.mesh\" can't be written: Permission denied"), std::string::npos) << result.standardError;
				EXPECT_EQ(ReadWholeText(Path("kept.mesh")), "old");
			}
			else
			{
				EXPECT_EQ(result.exitCode, 0) << result.standardError;
				EXPECT_TRUE(ReadMeshFile(Path("kept.mesh")).has_value());
			}
			// Checked after a refusal as well: the tool must not loosen the mode of a file that it
			// fails to write.
			EXPECT_EQ(fs::status(Path("kept.mesh")).permissions() & fs::perms::all, mode);
			// Deleting depends on the folder's rights, not the file's, so this works for the
			// read-only file too, and the next round starts with a new one. Where no copy of the
			// tool was made, removing it does nothing and raises no error.
			fs::remove(Path("kept.mesh"));
			fs::remove(Path("meshgen"));
		}

		// 250 bytes, the limit's 255 less a little: the temporary name beside it must fit too
		const std::string longName = std::string(245, 'm') + ".mesh";
		const std::set<std::string> before = ListFolder();
		const sProgramResult result = Import("model.obj", longName);
		EXPECT_EQ(result.exitCode, 0) << result.standardError;
		EXPECT_TRUE(ReadMeshFile(Path(longName)).has_value());
		std::set<std::string> after = before;
		after.insert(longName);
		// Exactly one new name: the mesh is there, and no temporary file stays behind.
		EXPECT_EQ(ListFolder(), after);
	}
}

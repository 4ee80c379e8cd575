// The SDK as a user gets it: installed from this build into a scratch prefix, an application made
// from the template with quellon-new in a folder outside the tree, the user's own models (a glTF
// with vertex colours, an OBJ of quads with material colours) imported, built against the prefix,
// started on the display and looked at. The commands are those of docs/writing-an-application.md,
// run as written.

#include "tests/Sdk/ModelFiles.h"
#include "tests/Support/EndToEndTest.h"
#include "tests/Support/Image.h"
#include "tests/Support/LogExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace
{
	using namespace quellon::TestSupport;
	namespace fs = std::filesystem;

	// A build of the template and the install, on a busy machine
	constexpr std::uint32_t s_buildTimeout = 600000;
	constexpr std::uint32_t s_endTimeout = 15000;

	// The shell blocks of the walk-through, in their order: the install, the application made and
	// built, its start, the second model. Each block begins with the exports of the blocks before
	// it, as in the one shell where a person types them.
	std::vector<std::string> ReadWalkThrough()
	{
		const auto lines = ReadTextLines(GetSourceDirectory() + "/docs/writing-an-application.md").value_or(std::vector<std::string>{});
		std::vector<std::string> blocks;
		std::string exports;
		auto line = std::find(lines.begin(), lines.end(), "## From an empty folder to your own model on screen");
		for (; (line != lines.end()) && !((line->rfind("## ", 0) == 0) && (line->find("empty folder") == std::string::npos)); ++line)
		{
			if (*line != "```sh")
			{
				continue;
			}
			std::string block = exports;
			for (++line; (line != lines.end()) && (*line != "```"); ++line)
			{
				block += *line + "\n";
				if (line->rfind("export ", 0) == 0)
				{
					exports += *line + "\n";
				}
			}
			blocks.push_back(block);
			if (line == lines.end())
			{
				break;
			}
		}
		return blocks;
	}

	// The working folder holds the user's home (with the models), a clone whose build/ is this
	// build, and the empty folder where the application is made
	class SdkTest : public cEndToEndTest
	{
	protected:
		SdkTest() : cEndToEndTest({ .isDataLinked = false }) {}

		void SetUp() override
		{
			ASSERT_NO_FATAL_FAILURE(cEndToEndTest::SetUp());
			m_home = GetDirectory() + "/home";
			m_work = GetDirectory() + "/work";
			const std::string clone = GetDirectory() + "/clone";
			for (const std::string& folder : { m_home, m_home + "/models", m_work, clone })
			{
				ASSERT_TRUE(fs::create_directories(folder)) << folder;
			}
			fs::create_directory_symlink(QUELLON_BINARY_DIR, clone + "/build");
			// The walk-through's commands see this home, and a DESTDIR of the caller's would move the install
			ASSERT_EQ(setenv("HOME", m_home.c_str(), 1), 0);
			ASSERT_EQ(unsetenv("DESTDIR"), 0);
			m_blocks = ReadWalkThrough();
			ASSERT_EQ(m_blocks.size(), 4u) << "docs/writing-an-application.md: the walk-through has not the four shell blocks the test runs";
			const auto install = Shell(m_blocks[0], clone);
			ASSERT_EQ(install.exitCode, 0) << m_blocks[0] << install.standardOutput << install.standardError;
		}

		sProgramResult Shell(const std::string& i_commands, const std::string& i_folder) const
		{
			return RunProgram("/bin/sh", i_folder, s_buildTimeout, { "-euc", i_commands, "walk-through" });
		}
		std::string Prefix() const { return m_home + "/quellon-sdk"; }

		// Starts the application by the walk-through's command, waits until its window shows the
		// model, checks the colours at the given points of the 640 x 480 window, and ends it with Escape
		// (by the given command when there is one, with the program's folder)
		// (and, when given, until i_isShown says the whole image is right)
		void StartLookAndEscape(const std::vector<std::pair<std::pair<int, int>, sColor>>& i_expected, const std::string& i_command = {},
			const std::string& i_programFolder = {}, const std::function<bool(const sImage&)>& i_isShown = {})
		{
			const std::string programFolder = i_programFolder.empty() ? (m_work + "/MyGame/build") : i_programFolder;
			ASSERT_TRUE(StartProgram("/bin/sh", { "-euc", i_command.empty() ? ("cd " + m_work + "\n" + m_blocks[2]) : i_command, "start" }));
			ASSERT_TRUE(WaitForWindow("MyGame Window Class"));
			EXPECT_EQ(m_x11.GetTitle(m_window).value_or(""), "MyGame");
			ASSERT_TRUE(m_x11.FocusForKeys(m_window));
			sImage image;
			const auto isShown = [&]
			{
				if (!m_x11.ReadPixels(m_window, image) || (image.width != 640) || (image.height != 480))
				{
					return false;
				}
				return std::all_of(i_expected.begin(), i_expected.end(), [&](const auto& i_point)
				{
					const sColor color = image.At(i_point.first.first, i_point.first.second);
					const auto near = [](int i_a, int i_b) { return std::abs(i_a - i_b) <= 2; };
					return near(color.red, i_point.second.red) && near(color.green, i_point.second.green) && near(color.blue, i_point.second.blue);
				}) && (!i_isShown || i_isShown(image));
			};
			const bool isModelShown = WaitUntil(isShown, StartTimeoutMilliseconds);
			EXPECT_TRUE(isModelShown) << "window " << image.width << " x " << image.height;
			if (!isModelShown && !image.rgb.empty())
			{
				SavePng(image, GetDirectory() + "/seen.png");
			}
			if (!isModelShown)
			{
				for (const auto& [point, expected] : i_expected)
				{
					const sColor color = image.At(point.first, point.second);
					ADD_FAILURE() << "at " << point.first << ", " << point.second << ": " << int{ color.red } << " " << int{ color.green } << " " << int{ color.blue }
								  << ", expected " << int{ expected.red } << " " << int{ expected.green } << " " << int{ expected.blue };
				}
			}
			ASSERT_TRUE(EndWithEscape(s_endTimeout));
			EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
			// The application's own log, and no other
			EXPECT_FALSE(fs::exists(programFolder + "/quellon.log"));
			const auto log = ReadTextLines(programFolder + "/MyGame.log").value_or(std::vector<std::string>{});
			ExpectLineStartsInOrder(log, { "Opened log file \"MyGame.log\"", "Showing data/Meshes/model.", "The application was successfully initialized" });
			ASSERT_FALSE(log.empty());
			EXPECT_EQ(log.back(), "Closing log file");
		}

		std::string m_home, m_work;
		std::vector<std::string> m_blocks;
	};

	// The clear colour, and the models' colours as the import's light leaves a face toward the camera
	// (at 95.7 %)
	constexpr sColor s_background{ 26, 26, 38 };
	constexpr sColor s_red{ 244, 0, 0 }, s_blue{ 0, 0, 244 }, s_yellow{ 244, 244, 0 }, s_magenta{ 244, 0, 244 };

	// A square of a unit, two triangles with a colour each, lower left red and upper right blue;
		// its mesh from 0 to 1 and its node moving it to the middle
	bool WriteShip(const std::string& i_folder)
	{
		sGltfModel ship;
		ship.positions = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
		ship.colours = { { 1, 0, 0, 1 }, { 1, 0, 0, 1 }, { 1, 0, 0, 1 }, { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, { 0, 0, 1, 1 } };
		ship.indices = { 0, 1, 2, 3, 4, 5 };
		ship.nodes = R"([{ "translation": [-0.5, -0.5, 0], "mesh": 0 }])";
		return WriteGltf(i_folder + "/ship.gltf", ship, "ship.bin");
	}
	// The square spans about 194 x 192 pixels around the middle; the corners of the window are the clear colour
	const std::vector<std::pair<std::pair<int, int>, sColor>> s_shipSeen{ { { 280, 280 }, s_red }, { { 360, 200 }, s_blue }, { { 10, 10 }, s_background },
		{ { 630, 470 }, s_background } };

	TEST_F(SdkTest, FromAnEmptyFolderToTheUsersOwnModelsOnScreen)
	{
		ASSERT_TRUE(WriteShip(m_home + "/models"));
		// Two quads side by side, yellow on the left and magenta on the right
		ASSERT_TRUE(WriteTextFile(m_home + "/models/crate.obj", "mtllib crate.mtl\n"
																  "v -0.5 -0.5 0\nv 0 -0.5 0\nv 0 0.5 0\nv -0.5 0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\n"
																  "usemtl yellow\nf 1 2 3 4\nusemtl magenta\nf 2 5 6 3\n"));
		ASSERT_TRUE(WriteTextFile(m_home + "/models/crate.mtl", "newmtl yellow\nKd 1 1 0\nnewmtl magenta\nKd 1 0 1\n"));

		const auto built = Shell(m_blocks[1], m_work);
		ASSERT_EQ(built.exitCode, 0) << m_blocks[1] << built.standardOutput << built.standardError;
		EXPECT_NE(built.standardOutput.find("/models/ship.gltf -> MyGame/data/Meshes/model.mesh: 6 vertices, 2 triangles, bounds (-0.5, -0.5, 0) to (0.5, 0.5, 0)\n"),
			std::string::npos) << built.standardOutput;
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape(s_shipSeen));

		const auto rebuilt = Shell(m_blocks[3], m_work);
		ASSERT_EQ(rebuilt.exitCode, 0) << m_blocks[3] << rebuilt.standardOutput << rebuilt.standardError;
		EXPECT_NE(rebuilt.standardOutput.find("/models/crate.obj -> MyGame/data/Meshes/model.mesh: 8 vertices, 4 triangles, bounds (-0.5, -0.5, 0) to (0.5, 0.5, 0)\n"), std::string::npos) << rebuilt.standardOutput;
		// The second start: a program object of its own, in the same folders
		m_program = std::make_unique<cChildProcess>();
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape({ { { 290, 240 }, s_yellow }, { { 350, 240 }, s_magenta }, { { 320, 100 }, s_background } }));
	}

	// Models that must look right and look 3D: a mirrored copy drawn like the original, RGB and
	// linear colours as glTF means them, a cube of one colour whose sides differ in light, and a
	// model too big for one mesh file drawn from its parts
	TEST_F(SdkTest, TheImportedModelsLookRightAndLook3D)
	{
		const std::string models = m_home + "/models";
		// The left half of a square, orange as RGB in linear light; its node's mirror makes the right half
		sGltfModel half;
		half.positions = { { -0.5f, -0.5f, 0 }, { 0, -0.5f, 0 }, { 0, 0.5f, 0 }, { -0.5f, 0.5f, 0 } };
		half.colours.assign(4, { 1.0f, 0.2158f, 0.0f, 0.0f });
		half.areColoursRgb = true;
		half.indices = { 0, 1, 2, 0, 2, 3 };
		half.nodes = R"([{ "children": [1, 2] }, { "mesh": 0 }, { "scale": [-1, 1, 1], "mesh": 0 }])";
		ASSERT_TRUE(WriteGltf(models + "/halves.gltf", half, "halves.bin"));
		// A plain base colour, for the file alone
		sGltfModel grey = half;
		grey.colours.clear();
		grey.areColoursRgb = false;
		grey.baseColour = "[0.6038, 0.6038, 0.6038, 1]";
		grey.nodes = R"([{ "mesh": 0 }])";
		ASSERT_TRUE(WriteGltf(models + "/grey.gltf", grey, "grey.bin"));
		// A cube of 100 units off the origin, turned to show three sides
		sGltfModel cube;
		cube.positions = { { 90, -10, -10 }, { 110, -10, -10 }, { 110, 10, -10 }, { 90, 10, -10 }, { 90, -10, 10 }, { 110, -10, 10 }, { 110, 10, 10 }, { 90, 10, 10 } };
		cube.indices = { 4, 5, 6, 4, 6, 7, 1, 0, 3, 1, 3, 2, 5, 1, 2, 5, 2, 6, 0, 4, 7, 0, 7, 3, 7, 6, 2, 7, 2, 3, 0, 1, 5, 0, 5, 4 };
		cube.baseColour = "[0.5, 0.5, 0.5, 1]";
		cube.nodes = R"([{ "rotation": [0.23912, 0.36964, 0.09905, 0.89240], "mesh": 0 }])";
		ASSERT_TRUE(WriteGltf(models + "/cube.gltf", cube, "cube.bin"));
		// 21,900 triangles of a square, over what one mesh file holds
		std::string grid;
		for (int row = 0; row <= 73; ++row)
		{
			for (int column = 0; column <= 150; ++column)
			{
				grid += "v " + std::to_string(column) + " " + std::to_string(row * 2) + " 0\n";
			}
		}
		for (int row = 0; row < 73; ++row)
		{
			for (int column = 0; column < 150; ++column)
			{
				const int first = row * 151 + column + 1;
				grid += "f " + std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 152) + " " + std::to_string(first + 151) + "\n";
			}
		}
		ASSERT_TRUE(WriteTextFile(models + "/grid.obj", grid));

		const std::string path = "PATH=\"" + Prefix() + "/bin:$PATH\"\n";
		const std::string build = "cmake --build MyGame/build\n";
		const auto made = Shell(path + "quellon-new MyGame\nquellon-meshgen import \"$HOME/models/halves.gltf\" MyGame/data/Meshes/model.mesh\n"
				"quellon-meshgen import --no-light \"$HOME/models/grey.gltf\" grey.mesh\n"
				"cmake -S MyGame -B MyGame/build -DCMAKE_PREFIX_PATH=\"" + Prefix() + "\"\n" + build,
			m_work);
		ASSERT_EQ(made.exitCode, 0) << made.standardOutput << made.standardError;
		const auto halves = ReadMeshFile(m_work + "/MyGame/data/Meshes/model.mesh");
		ASSERT_TRUE(halves.has_value());
		ASSERT_EQ(halves->indices.size(), 12u);
		for (const auto& vertex : halves->vertices)
		{
			// Opaque, and sRGB's 128 for a linear 0.2158, lit at 95.7 %
			EXPECT_EQ(std::vector<int>({ vertex.r, vertex.g, vertex.b, vertex.a }), std::vector<int>({ 244, 123, 0, 255 }));
		}
		const auto greyMesh = ReadMeshFile(m_work + "/grey.mesh");
		ASSERT_TRUE(greyMesh.has_value());
		EXPECT_EQ(int{ greyMesh->vertices.at(0).r }, 204);
		// Both halves, each left and right of the middle
		constexpr sColor orange{ 244, 123, 0 };
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape({ { { 280, 240 }, orange }, { { 360, 240 }, orange }, { { 10, 10 }, s_background } }));

		// The sides that face the light brighter than those that don't; each side one colour
		const auto cubeMade = Shell(path + "quellon-meshgen import --center --fit 1 \"$HOME/models/cube.gltf\" MyGame/data/Meshes/model.mesh\n" + build, m_work);
		ASSERT_EQ(cubeMade.exitCode, 0) << cubeMade.standardOutput << cubeMade.standardError;
		std::map<int, std::size_t> shades;
		const auto hasThreeShades = [&](const sImage& i_image)
		{
			shades.clear();
			for (std::uint32_t y = 0; y < i_image.height; ++y)
			{
				for (std::uint32_t x = 0; x < i_image.width; ++x)
				{
					const sColor color = i_image.At(x, y);
					if ((color.red != s_background.red) || (color.blue != s_background.blue))
					{
						++shades[color.red];
					}
				}
			}
			std::vector<int> large;
			for (const auto& [shade, count] : shades)
			{
				if (count >= 1000)
				{
					large.push_back(shade);
				}
			}
			return (large.size() == 3) && (large[1] - large[0] >= 10) && (large[2] - large[1] >= 10);
		};
		m_program = std::make_unique<cChildProcess>();
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape({ { { 10, 10 }, s_background } }, {}, {}, hasThreeShades));

		// Two parts, the lower rows in one and the upper ones in the other: both drawn
		const auto gridMade = Shell(path + "quellon-meshgen import --split --center --fit 1 \"$HOME/models/grid.obj\" MyGame/data/Meshes/model.mesh\n" + build, m_work);
		ASSERT_EQ(gridMade.exitCode, 0) << gridMade.standardOutput << gridMade.standardError;
		EXPECT_NE(gridMade.standardOutput.find("MyGame/data/Meshes/model.0.mesh and MyGame/data/Meshes/model.1.mesh (2 parts)"), std::string::npos) << gridMade.standardOutput;
		m_program = std::make_unique<cChildProcess>();
		constexpr sColor white{ 244, 244, 244 };
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape({ { { 320, 160 }, white }, { { 320, 320 }, white }, { { 10, 10 }, s_background } }));

		// Back to one mesh: the import names the parts left, and once they are deleted the next build
		// leaves them out of the program's folder too, so the cube shows again
		const auto back = Shell(path + "quellon-meshgen import --center --fit 1 \"$HOME/models/cube.gltf\" MyGame/data/Meshes/model.mesh\n", m_work);
		ASSERT_EQ(back.exitCode, 0) << back.standardOutput << back.standardError;
		EXPECT_NE(back.standardOutput.find("MyGame/data/Meshes/model.0.mesh and MyGame/data/Meshes/model.1.mesh are left from an earlier import with --split"),
			std::string::npos) << back.standardOutput;
		const auto rebuilt = Shell("rm MyGame/data/Meshes/model.0.mesh MyGame/data/Meshes/model.1.mesh\n" + build, m_work);
		ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.standardOutput << rebuilt.standardError;
		EXPECT_FALSE(fs::exists(m_work + "/MyGame/build/data/Meshes/model.0.mesh"));
		m_program = std::make_unique<cChildProcess>();
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape({ { { 10, 10 }, s_background } }, {}, {}, hasThreeShades));
	}

	// The template built with the MinGW-w64 toolchain file of the unpacked Windows SDK zip (which
	// QUELLON_WINDOWS_SDK_ZIP names: ./test.sh makes it in the x86_64 Windows build), with the Linux
	// SDK's quellon-new and importer, and run under Wine
	TEST_F(SdkTest, TheTemplateBuildsForWindowsAgainstTheSdkZipAndRunsUnderWine)
	{
		const char* const zip = std::getenv("QUELLON_WINDOWS_SDK_ZIP");
		if ((zip == nullptr) || (zip[0] == '\0'))
		{
			GTEST_SKIP() << "QUELLON_WINDOWS_SDK_ZIP names no Windows SDK zip";
		}
		const std::string sdk = GetDirectory() + "/windows-sdk";
		ASSERT_TRUE(fs::create_directory(sdk));
		const auto unpacked = RunProgram(QUELLON_CMAKE_COMMAND, sdk, s_buildTimeout, { "-E", "tar", "xf", zip });
		ASSERT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
		std::string toolchain;
		for (const auto& entry : fs::recursive_directory_iterator(sdk))
		{
			if (entry.path().filename() == "Toolchain-x86_64-w64-mingw32.cmake")
			{
				toolchain = entry.path().string();
			}
		}
		ASSERT_FALSE(toolchain.empty()) << "no Toolchain-x86_64-w64-mingw32.cmake in " << zip;
		// The zip says how to start the program here: its Wine runner and its guide
		const std::string zipFolder = fs::path(toolchain).parent_path().string();
		EXPECT_EQ(access((zipFolder + "/wine-run.sh").c_str(), X_OK), 0);
		EXPECT_TRUE(fs::exists(zipFolder + "/share/doc/quellon-dev/writing-an-application.md"));
		ASSERT_TRUE(WriteShip(m_home + "/models"));
		const auto built = Shell("PATH=\"" + Prefix() + "/bin:$PATH\"\nquellon-new MyGame\nquellon-meshgen import \"$HOME/models/ship.gltf\" MyGame/data/Meshes/model.mesh\n"
				"cmake -S MyGame -B MyGame/build-windows --toolchain \"" + toolchain + "\"\ncmake --build MyGame/build-windows",
			m_work);
		ASSERT_EQ(built.exitCode, 0) << built.standardOutput << built.standardError;
		const std::string folder = m_work + "/MyGame/build-windows";
		ASSERT_TRUE(fs::exists(folder + "/MyGame.exe"));
		// The test support finds Wine's windows and gives them the keys when this names a folder
		ASSERT_EQ(setenv("QUELLON_WINE_PROGRAMS", folder.c_str(), 1), 0);
		// Started by the zip's own runner, as the guide says
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape(s_shipSeen, "cd '" + folder + "'\nexec '" + zipFolder + "/wine-run.sh' ./MyGame.exe", folder));
	}

	TEST_F(SdkTest, AShaderErrorFailsTheBuildWithItsFileAndLine)
	{
		const auto made = Shell("PATH=\"" + Prefix() + "/bin:$PATH\" quellon-new Broken", m_work);
		ASSERT_EQ(made.exitCode, 0) << made.standardError;
		const std::string shader = m_work + "/Broken/data/Shaders/Fragment/standard.shader";
		auto lines = ReadTextLines(shader).value_or(std::vector<std::string>{});
		const auto body = std::find(lines.begin(), lines.end(), "\to_color = vertexColor;");
		ASSERT_NE(body, lines.end()) << shader;
		*body = "\to_color = vertexColour;";
		const std::size_t lineNumber = (body - lines.begin()) + 1;
		std::string text;
		for (const auto& line : lines)
		{
			text += line + "\n";
		}
		ASSERT_TRUE(WriteTextFile(shader, text));
		const auto built = Shell("cmake -S Broken -B Broken/build -DCMAKE_PREFIX_PATH=\"" + Prefix() + "\"\ncmake --build Broken/build", m_work);
		EXPECT_NE(built.exitCode, 0);
		const std::string output = built.standardOutput + built.standardError;
		EXPECT_NE(output.find(shader + ":" + std::to_string(lineNumber) + ": error: 'vertexColour' : undeclared identifier"), std::string::npos) << output;
		// Stopped before the program was linked
		EXPECT_FALSE(fs::exists(m_work + "/Broken/build/Broken"));

		// A version or profile other than the renderer's is an error too
		ASSERT_TRUE(WriteTextFile(shader, "#version 460 core\nin vec4 vertexColor;\nlayout(location = 0) out vec4 o_color;\nvoid main() { o_color = vertexColor; }\n"));
		const auto other = Shell("cmake --build Broken/build", m_work);
		EXPECT_NE(other.exitCode, 0);
		EXPECT_NE((other.standardOutput + other.standardError).find(shader + ":1: error: the first directive must be \"#version 420 core\""), std::string::npos)
			<< other.standardOutput << other.standardError;
	}

	// Without CMake: the template's source compiled and linked by pkg-config's flags alone
	TEST_F(SdkTest, PkgConfigGivesWhatBuildsTheTemplate)
	{
		const auto built = Shell("PATH=\"" + Prefix() + "/bin:$PATH\"\nquellon-new Plain\nexport PKG_CONFIG_PATH=\"$(dirname \"$(find \"" + Prefix()
				+ "/lib\" -name quellon.pc)\")\"\nc++ -o Plain/Plain Plain/Plain.cpp $(pkg-config --cflags --libs quellon)",
			m_work);
		ASSERT_EQ(built.exitCode, 0) << built.standardOutput << built.standardError;
		EXPECT_EQ(access((m_work + "/Plain/Plain").c_str(), X_OK), 0);
	}

	// quellon-new makes nothing of a name that is no C++ identifier, too long, one of CMake's own
	// target names (its configure would fail), nor over a folder that is there; and two at once on
	// one name make one whole folder, never a copy inside another
	TEST_F(SdkTest, QuellonNewRefusesWhatCouldNotBuildAndMakesItsFolderWhole)
	{
		ASSERT_TRUE(fs::create_directory(m_work + "/Taken"));
		const std::string tooLong(252, 'a');
		for (const auto& [name, message] : { std::pair{ "1st", "is not a C++ identifier" }, std::pair{ "my-game", "is not a C++ identifier" },
				 std::pair{ "", "is not a C++ identifier" }, std::pair{ "Taken", "Taken is there already" },
				 std::pair{ tooLong.c_str(), "the name is 252 characters long; at most 100" }, std::pair{ "all", "\"all\" is a target name that CMake keeps for itself" },
				 std::pair{ "install", "keeps for itself" }, std::pair{ "clean", "keeps for itself" }, std::pair{ "help", "keeps for itself" },
				 std::pair{ "test", "keeps for itself" }, std::pair{ "package", "keeps for itself" } })
		{
			SCOPED_TRACE(name);
			const auto made = RunProgram(Prefix() + "/bin/quellon-new", m_work, s_endTimeout, { name });
			EXPECT_EQ(made.exitCode, 1);
			EXPECT_NE(made.standardError.find(message), std::string::npos) << made.standardError;
		}
		const auto listFolder = [](const std::string& i_folder)
		{
			std::vector<std::string> names;
			for (const auto& entry : fs::recursive_directory_iterator(i_folder))
			{
				names.push_back(fs::relative(entry.path(), i_folder).string());
			}
			std::sort(names.begin(), names.end());
			return names;
		};
		EXPECT_EQ(listFolder(m_work), std::vector<std::string>{ "Taken" });

		// The loser of each race says so and leaves nothing; the winner's folder is the template's
		const std::vector<std::string> whole{ "CMakeLists.txt", "Race.cpp", "data", "data/Meshes", "data/Meshes/model.mesh", "data/Shaders",
			"data/Shaders/Fragment", "data/Shaders/Fragment/standard.shader", "data/Shaders/Vertex", "data/Shaders/Vertex/standard.shader" };
		for (int trial = 0; trial < 10; ++trial)
		{
			SCOPED_TRACE(trial);
			const auto raced = Shell("'" + Prefix() + "/bin/quellon-new' Race > first.txt 2>&1 & '" + Prefix()
					+ "/bin/quellon-new' Race > second.txt 2>&1 || true\nwait $! || true\ncat first.txt second.txt",
				m_work);
			EXPECT_EQ(raced.exitCode, 0) << raced.standardError;
			EXPECT_EQ(listFolder(m_work + "/Race"), whole) << raced.standardOutput;
			fs::remove_all(m_work + "/Race");
			fs::remove(m_work + "/first.txt");
			fs::remove(m_work + "/second.txt");
			EXPECT_EQ(listFolder(m_work), std::vector<std::string>{ "Taken" });
		}
	}

	// What quellon-new prints builds and starts the application as printed, with no SDK on PATH;
	// then a data folder given whole is copied as it is, at each build, with the files added to it
	TEST_F(SdkTest, QuellonNewsCommandWorksAsPrintedAndADataFolderIsCopiedWhole)
	{
		const auto made = RunProgram(Prefix() + "/bin/quellon-new", m_work, s_endTimeout, { "MyGame" });
		ASSERT_EQ(made.exitCode, 0) << made.standardError;
		const std::string printed = made.standardOutput.substr(made.standardOutput.find("\n  ") + 3);
		ASSERT_NE(printed.find("-DCMAKE_PREFIX_PATH="), std::string::npos) << made.standardOutput;
		ASSERT_NO_FATAL_FAILURE(StartLookAndEscape({ { { 10, 10 }, s_background }, { { 630, 470 }, s_background } },
			"cd '" + m_work + "'\nPATH=/usr/bin:/bin\n" + printed));

		const std::string game = m_work + "/MyGame";
		const std::string lists = ReadWholeText(game + "/CMakeLists.txt");
		const std::string fileLine = "quellon_add_data(MyGame ${meshes})";
		ASSERT_NE(lists.find(fileLine), std::string::npos) << lists;
		std::string folderLists = lists;
		folderLists.replace(folderLists.find(fileLine), fileLine.size(), "quellon_add_data(MyGame data/Meshes)");
		ASSERT_TRUE(WriteTextFile(game + "/CMakeLists.txt", folderLists));
		ASSERT_TRUE(WriteTextFile(game + "/data/Meshes/Parts/wheel.mesh", "a wheel"));
		const std::string meshes = game + "/build/data/Meshes";
		for (int build = 0; build < 2; ++build)
		{
			const auto built = Shell("cmake --build MyGame/build", m_work);
			ASSERT_EQ(built.exitCode, 0) << built.standardOutput << built.standardError;
			EXPECT_FALSE(fs::exists(meshes + "/Meshes")) << build;
			EXPECT_EQ(ReadWholeText(meshes + "/Parts/wheel.mesh"), "a wheel");
		}
		ASSERT_TRUE(WriteTextFile(game + "/data/Meshes/later.mesh", "added later"));
		ASSERT_TRUE(WriteTextFile(game + "/data/Meshes/Parts/wheel.mesh", "a changed wheel"));
		const auto rebuilt = Shell("cmake --build MyGame/build", m_work);
		ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.standardOutput << rebuilt.standardError;
		EXPECT_EQ(ReadWholeText(meshes + "/later.mesh"), "added later");
		EXPECT_EQ(ReadWholeText(meshes + "/Parts/wheel.mesh"), "a changed wheel");
		EXPECT_FALSE(fs::exists(meshes + "/Meshes"));
	}

	// Each installed header compiles on its own with nothing but the SDK's include folder, and none
	// brings a platform's headers along; the guide and the reference of every header are installed
	TEST_F(SdkTest, EachInstalledHeaderStandsAlone)
	{
		EXPECT_EQ(ReadWholeText(Prefix() + "/share/doc/quellon-dev/writing-an-application.md"), ReadWholeText(GetSourceDirectory() + "/docs/writing-an-application.md"));
		const std::string reference = ReadWholeText(Prefix() + "/share/doc/quellon-dev/api-reference.txt");
		const std::string include = Prefix() + "/include/quellon";
		std::size_t count = 0;
		for (const auto& entry : fs::recursive_directory_iterator(include))
		{
			if (!entry.is_regular_file())
			{
				continue;
			}
			++count;
			const std::string header = fs::relative(entry.path(), include).string();
			const std::string source = m_work + "/header.cpp";
			ASSERT_TRUE(WriteTextFile(source, "#include \"" + header + "\"\n"));
			const auto compiled = RunProgram("/usr/bin/c++", m_work, s_buildTimeout, { "-std=c++20", "-fsyntax-only", "-I", include, source });
			EXPECT_EQ(compiled.exitCode, 0) << header << "\n" << compiled.standardError;
			const std::string text = ReadWholeText(entry.path());
			for (const char* const platform : { "<X11/", "<GL/", "<windows.h>", "<pthread.h>", "<unistd.h>" })
			{
				EXPECT_EQ(text.find(platform), std::string::npos) << header << " includes " << platform;
			}
			// In the reference whole, under its path
			EXPECT_NE(reference.find("\n" + header + "\n================================================================\n" + text), std::string::npos) << header;
		}
		EXPECT_GT(count, 0u) << "no headers in " << include;
	}
}

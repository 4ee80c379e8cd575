// The scene on a real OpenGL 4.2 core context: the meshes and effects that the board objects hold,
// the frame that the game submits, missing meshes and failing effects

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/ShaderRegistry.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderData.h"
#include "Game/cPelkoGame.h"
#include "tests/Game/GameTestSupport.h"
#include "tests/Graphics/GraphicsTestSupport.h"
#include "tests/Support/VirtualDisplay.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace quellon::SceneTests
{
	namespace
	{
		using testing::Contains;
		using testing::HasSubstr;
		using testing::Not;

		// Opens the game's inherited state to the tests: the resolution behind the projection's
		// aspect ratio, and the board's refresh. A test can so change the rules and submit a frame
		// without a real update.
		class cDrivenGame : public cPelkoGame
		{
		public:
			void SetResolution(const std::uint16_t i_width, const std::uint16_t i_height)
			{
				windowResolutionWidth = i_width;
				windowResolutionHeight = i_height;
			}
			// The board refresh that ends every UpdateFromInput, without polling the shared display's keyboard
			void Refresh() { board.Refresh(); }
		};

		// What the tests compare of one draw call. The pointers serve as identities: SubmitFrame
		// has released the record's references by the time a test sees them, so here nothing keeps
		// the mesh or effect alive.
		struct sDraw
		{
			const Graphics::cMesh* mesh;
			const Graphics::cEffect* effect;
			float x, y, z;
		};

		// Gives each test its own copy of the data folder, a main window and a renderer. The usual
		// path is StartGame, presses on the rules, Refresh to carry them to the board, SubmitFrame
		// to read back the draws, and StopGame.
		class SceneFrame : public GameTests::cInTemporaryDirectory
		{
		protected:
			static void SetUpTestSuite()
			{
				std::string error;
				ASSERT_TRUE(TestSupport::EnsureDisplay(&error)) << error;
			}

			void SetUp() override
			{
				// The directory comes first because the data is copied into it. The game opens its
				// files by relative paths such as data/Meshes/slot_light.mesh, and some tests
				// delete them, which must not touch the source tree.
				cInTemporaryDirectory::SetUp();
				const std::filesystem::path source = std::filesystem::path(QUELLON_SOURCE_DIR) / "data";
				std::filesystem::copy(source, directory / "data", std::filesystem::copy_options::recursive);
				window = std::make_unique<Tests::cMainWindow>();
				ASSERT_NE(window->Get(), nullptr);
				Graphics::sInitializationParameters parameters;
				parameters.mainWindow = window->Get();
				ASSERT_TRUE(Graphics::Initialize(parameters).IsSuccess()) << Tests::ReadLog();
				// Set only once Initialize has succeeded. A failed assertion above leaves SetUp
				// early, and TearDown, which runs even so, must not clean up a renderer that isn't
				// up.
				isRendererUp = true;
			}

			void TearDown() override
			{
				// Undoes SetUp backwards. The game goes first, while the renderer its meshes and
				// effects came from is still up, and the window goes only after the renderer that
				// was initialized with it.
				game.reset();
				if (isRendererUp)
				{
					EXPECT_TRUE(Graphics::CleanUp().IsSuccess());
				}
				window.reset();
				cInTemporaryDirectory::TearDown();
			}

			// Everything logged since the last look (the log is closed and reopened, so it is all on disk)
			std::string TakeLog()
			{
				std::string log;
				for (const auto& line : TakeLogLines())
				{
					log += line + "\n";
				}
				return log;
			}

			const cBoard& Board() const { return game->GetBoard(); }

			void StartGame()
			{
				ASSERT_TRUE(game->Initialize().IsSuccess()) << Tests::ReadLog();
			}
			void StopGame()
			{
				ASSERT_TRUE(game->CleanUp().IsSuccess());
			}

			// One frame as the application loop hands it over; the draw calls are taken out of the record
			std::vector<sDraw> SubmitFrame(const float i_clock = 0.0f)
			{
				// The test plays both sides of the handover: it waits for a slot, fills the
				// record, signals it and then takes it. Without a record it gets an empty list,
				// and frame keeps its earlier values.
				std::vector<sDraw> draws;
				EXPECT_TRUE(Graphics::WaitForSubmitSlot(1000).IsSuccess());
				game->SubmitRenderData(i_clock, 0.0f);
				EXPECT_TRUE(Graphics::SignalFrameSubmitted().IsSuccess());
				Graphics::sRenderData* const record = Graphics::TakeSubmittedFrame();
				if (!record)
				{
					ADD_FAILURE() << "No frame was handed over";
					return draws;
				}
				// Copied for its clear colour and frame constants, which the tests read later. The
				// draw calls are read from the record itself, before ReleaseDrawCalls gives up
				// their references.
				frame = *record;
				for (std::uint32_t i = 0; i < record->drawCallCount; ++i)
				{
					const auto& drawCall = record->drawCalls[i];
					draws.push_back({ drawCall.mesh, drawCall.effect, drawCall.localToWorld[12], drawCall.localToWorld[13], drawCall.localToWorld[14] });
				}
				record->ReleaseDrawCalls();
				return draws;
			}

			std::unique_ptr<cDrivenGame> game = std::make_unique<cDrivenGame>();
			std::unique_ptr<Tests::cMainWindow> window;
			bool isRendererUp = false;
			// A copy of the last record handed over (its draw calls no longer hold references)
			Graphics::sRenderData frame;
		};

		std::vector<const Graphics::cMesh*> MeshesOf(const std::vector<sDraw>& i_draws)
		{
			std::vector<const Graphics::cMesh*> meshes;
			for (const auto& draw : i_draws)
			{
				meshes.push_back(draw.mesh);
			}
			return meshes;
		}

		TEST_F(SceneFrame, EveryHolderCountsItsReferencesAndCleanUpGivesThemAllBack)
		{
			StartGame();
			const std::vector<std::string> log = TakeLogLines();
			EXPECT_THAT(log, Contains("Pelko's QUELLON Game was initialized. 1 / 2 / 3 picks Free / Attacking / In the air; J K L Space are pressed; Enter ends the attack or lands"));
			EXPECT_THAT(log, Not(Contains(HasSubstr("couldn't be loaded"))));

			// Pairs a mesh with its expected count. The sums show the holders: at the start 6 + 6
			// + 8 = 20 row entries hold slot_light, so slot_heavy, slot_dodge and slot_jump have
			// just the board's own reference.
			struct sHeld
			{
				const char* name;
				Graphics::cMesh* mesh;
				std::uint16_t count;
			};
			// The board's own reference and one per object that shows the mesh
			const sHeld meshes[] = {
				{ "slot_light", Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::LightAttack)), 1 + 6 + 6 + 8 },
				{ "slot_frame", Board().GetSlotFrame(0).mesh, 1 + 8 },
				{ "marker", Board().GetPriorityMarker().mesh, 1 + 2 },
				{ "button_off", Board().GetModeButton(0).mesh, 1 + 3 },
				{ "icon_air", Board().GetModeIcon(2).mesh, 1 + 1 },
				{ "mode_step", Board().GetRunModeSign().mesh, 1 + 1 },
				{ "teapot", Board().GetTeapot().mesh, 1 + 1 },
				{ "slot_heavy", Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::HeavyAttack)), 1 },
				{ "slot_dodge", Board().GetMesh(eBoardMesh::SlotDodge), 1 },
				{ "slot_jump", Board().GetMesh(eBoardMesh::SlotJump), 1 },
				{ "button_on", Board().GetMesh(eBoardMesh::ButtonOn), 1 },
				{ "icon_free", Board().GetMesh(eBoardMesh::IconFree), 1 + 1 },
				{ "icon_attack", Board().GetMesh(eBoardMesh::IconAttack), 1 + 1 },
				{ "row_input", Board().GetMesh(eBoardMesh::RowInput), 1 + 1 },
				{ "row_output", Board().GetMesh(eBoardMesh::RowOutput), 1 + 1 },
				{ "row_buffer", Board().GetMesh(eBoardMesh::RowBuffer), 1 + 1 },
				{ "legend", Board().GetMesh(eBoardMesh::Legend), 1 + 1 },
				{ "mode_live", Board().GetMesh(eBoardMesh::ModeLive), 1 },
			};
			Graphics::cEffect* const standard = Board().GetTeapot().effect;
			Graphics::cEffect* const animated = Board().GetPriorityMarker().effect;
			ASSERT_NE(standard, nullptr);
			ASSERT_NE(animated, nullptr);
			EXPECT_NE(standard, animated);
			EXPECT_EQ(Board().GetPlayMarker().effect, standard);
			// The holders add up to 42 objects: 20 row entries, 8 frames, 2 markers, 3 buttons, 3
			// icons, the sign, the teapot, 3 row labels and the legend. The priority marker alone
			// has the animated effect, which leaves 41 for the standard one.
			EXPECT_EQ(standard->GetReferenceCount(), 1 + 41);
			EXPECT_EQ(animated->GetReferenceCount(), 1 + 1);
			for (const auto& held : meshes)
			{
				SCOPED_TRACE(held.name);
				ASSERT_NE(held.mesh, nullptr);
				EXPECT_EQ(held.mesh->GetReferenceCount(), held.count);
				// The test's own reference lets the mesh outlive the game's clean-up. Without it
				// the pointer would dangle and the count couldn't be read afterwards.
				held.mesh->AddReference();
			}
			standard->AddReference();
			animated->AddReference();

			StopGame();
			EXPECT_THAT(TakeLogLines(), Contains("Pelko's QUELLON Game was cleaned up"));
			EXPECT_EQ(Board().GetTeapot().mesh, nullptr);
			EXPECT_EQ(Board().GetSlotIcon(7).effect, nullptr);
			for (std::uint32_t m = 0; m < BoardMeshCount; ++m)
			{
				EXPECT_EQ(Board().GetMesh(static_cast<eBoardMesh>(m)), nullptr) << BoardMeshPaths[m];
			}
			for (const auto& held : meshes)
			{
				SCOPED_TRACE(held.name);
				// Release returns the count that remains. Only the reference taken above should be
				// left, so 0 shows that the game gave back its own, while a leaked one would leave
				// 1 or more.
				EXPECT_EQ(held.mesh->Release(), 0);
			}
			EXPECT_EQ(standard->Release(), 0);
			EXPECT_EQ(animated->Release(), 0);
			EXPECT_TRUE(Graphics::GetRegisteredShaders().empty());
		}

		TEST_F(SceneFrame, TheFrameShowsTheBoardInItsOrder)
		{
			StartGame();
			game->SetResolution(1280, 960);
			game->GetRules().SetMode(cPelkoGame::eMode::Attacking);
			game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::LightAttack));
			game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::HeavyAttack));
			game->Refresh();
			const std::vector<sDraw> draws = SubmitFrame();

			EXPECT_FLOAT_EQ(frame.clearColor.red, 0.08f);
			EXPECT_FLOAT_EQ(frame.clearColor.green, 0.1f);
			EXPECT_FLOAT_EQ(frame.clearColor.blue, 0.16f);
			sCamera camera;
			camera.body.position = { 0.2f, 1.0f, 10.0f };
			const Math::cMatrix4x4 expectedProjection = Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f, 1280.0f / 960.0f, 0.1f, 100.0f);
			// Compared for exact equality: both sides come from the same functions with the same
			// arguments, so any difference points to other camera settings.
			for (std::size_t i = 0; i < 16; ++i)
			{
				EXPECT_EQ(frame.frameConstants.worldToCamera[i], camera.GetWorldToCamera(0.0f)[i]) << i;
				EXPECT_EQ(frame.frameConstants.cameraToProjected[i], expectedProjection[i]) << i;
			}
			EXPECT_FLOAT_EQ(frame.frameConstants.worldToCamera[14], -10.0f);

			Graphics::cMesh* const light = Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::LightAttack));
			Graphics::cMesh* const heavy = Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::HeavyAttack));
			Graphics::cMesh* const buttonOff = Board().GetModeButton(0).mesh;
			Graphics::cMesh* const buttonOn = Board().GetModeButton(1).mesh;
			Graphics::cMesh* const frameMesh = Board().GetSlotFrame(0).mesh;
			// If both states shared a mesh, the order check below couldn't tell which button is
			// lit.
			ASSERT_NE(buttonOff, buttonOn);
			// 22 draws: 0 to 5 are buttons and icons, 6 to 10 the fixed objects, 11 and 12 the
			// pressed row, 13 to 17 the frames, 18 and 19 the waiting presses, 20 the marker, 21
			// the teapot. The indices below rest on these group sizes, so a new object on the
			// board shifts them.
			ASSERT_EQ(draws.size(), 6u + 5u + 2u + 5u + 2u + 1u + 1u);
			const std::vector<const Graphics::cMesh*> board = { buttonOff, Board().GetModeIcon(0).mesh, buttonOn, Board().GetModeIcon(1).mesh, buttonOff,
				Board().GetModeIcon(2).mesh };
			const auto meshes = MeshesOf(draws);
			EXPECT_EQ(std::vector<const Graphics::cMesh*>(meshes.begin(), meshes.begin() + 6), board);
			// Labels, legend and run-mode sign, by their places
			const float fixedPlaces[5][2] = { { -3.35f, 2.2f }, { -3.35f, 0.9f }, { -3.35f, -0.4f }, { 2.6f, 4.15f }, { -3.6f, 4.2f } };
			for (std::size_t i = 0; i < 5; ++i)
			{
				EXPECT_FLOAT_EQ(draws[6 + i].x, fixedPlaces[i][0]) << i;
				EXPECT_FLOAT_EQ(draws[6 + i].y, fixedPlaces[i][1]) << i;
			}
			EXPECT_EQ(draws[10].mesh, Board().GetRunModeSign().mesh);
			// Pressed row, slot frames, waiting presses, the marker over the heavy attack, the teapot
			EXPECT_EQ(draws[11].mesh, light);
			EXPECT_EQ(draws[12].mesh, heavy);
			// The pressed row lies at the first label's height, 2.2. The same press waiting in
			// draws[19] is at the second label's height, 0.9, and the marker sits 0.42 above that,
			// at 1.32.
			EXPECT_FLOAT_EQ(draws[12].x, -1.2f);
			EXPECT_FLOAT_EQ(draws[12].y, 2.2f);
			for (std::size_t j = 0; j < 5; ++j)
			{
				EXPECT_EQ(draws[13 + j].mesh, frameMesh) << j;
				EXPECT_FLOAT_EQ(draws[13 + j].z, -0.4f) << j;
			}
			EXPECT_EQ(draws[18].mesh, light);
			EXPECT_EQ(draws[19].mesh, heavy);
			EXPECT_FLOAT_EQ(draws[19].y, 0.9f);
			EXPECT_EQ(draws[20].mesh, Board().GetPriorityMarker().mesh);
			EXPECT_EQ(draws[20].effect, Board().GetPriorityMarker().effect);
			EXPECT_FLOAT_EQ(draws[20].x, -1.2f);
			EXPECT_FLOAT_EQ(draws[20].y, 1.32f);
			EXPECT_EQ(draws[21].mesh, Board().GetTeapot().mesh);

			// Without a resolution the aspect ratio is 1
			game->SetResolution(0, 960);
			SubmitFrame();
			// Element 0 of a perspective projection is element 5 divided by the aspect ratio, so
			// the two are equal at a ratio of 1. The frame is submitted again just to renew these
			// constants.
			EXPECT_EQ(frame.frameConstants.cameraToProjected[0], frame.frameConstants.cameraToProjected[5]);
			StopGame();
		}

		TEST_F(SceneFrame, AFullBoardIsFortyTwoDraws)
		{
			StartGame();
			GameTests::WriteFileBytes(directory / "full.inputbuffer",
				GameTests::MakeTableBytes(8, true, { { "LightAttack", 5.0f, 1 }, { "HeavyAttack", 5.0f, 2 }, { "Dodge", 5.0f, 3 }, { "Jump", 5.0f, 0 } }));
			ASSERT_TRUE(game->LoadInputTable("full.inputbuffer").IsSuccess());
			game->GetRules().SetMode(cPelkoGame::eMode::Attacking);
			for (int i = 0; i < 6; ++i)
			{
				game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::Jump));
			}
			game->GetRules().EndAction();
			for (int i = 0; i < 8; ++i)
			{
				game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::HeavyAttack));
			}
			game->Refresh();
			const std::vector<sDraw> draws = SubmitFrame();
			EXPECT_TRUE(Board().IsPlayMarkerShown());
			// One draw per object: 11 buttons, icons, labels, legend and sign, 20 row entries, 8
			// frames, 2 markers and the teapot. These are the same 42 that the reference test
			// counts.
			EXPECT_EQ(draws.size(), 42u);
			EXPECT_EQ(draws.back().mesh, Board().GetPlayMarker().mesh);
			EXPECT_EQ(draws.back().effect, Board().GetTeapot().effect);
			EXPECT_THAT(TakeLog(), Not(HasSubstr("maximum")));
			StopGame();
		}

		TEST_F(SceneFrame, AMissingPressMeshLeavesEveryEntryOfTheRowsUndrawn)
		{
			// Removed before the start, because Initialize is when the meshes are loaded. The game
			// must still start without it.
			std::filesystem::remove(directory / "data/Meshes/slot_light.mesh");
			StartGame();
			EXPECT_THAT(TakeLogLines(), Contains("The mesh data/Meshes/slot_light.mesh couldn't be loaded, so it won't be drawn"));
			Graphics::cMesh* const heavy = Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::HeavyAttack));
			ASSERT_NE(heavy, nullptr);
			game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::HeavyAttack));
			game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::Dodge));
			game->GetRules().SetMode(cPelkoGame::eMode::InTheAir);
			game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::HeavyAttack));
			game->GetRules().Press(game->GetRules().GetInput(cRules::eRole::Jump));
			game->Refresh();
			const std::vector<sDraw> draws = SubmitFrame();
			// Buttons and icons, labels, legend, sign, five frames, the marker, the teapot
			EXPECT_EQ(draws.size(), 6u + 5u + 5u + 1u + 1u);
			for (const auto* mesh : { heavy, Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::Dodge)), Board().GetPressMesh(game->GetRules().GetInput(cRules::eRole::Jump)) })
			{
				EXPECT_THAT(MeshesOf(draws), Not(Contains(mesh)));
			}
			EXPECT_THAT(MeshesOf(draws), Not(Contains(nullptr)));
			StopGame();
		}

		TEST_F(SceneFrame, AMissingRunModeMeshLeavesTheSignUndrawnInThatRunModeOnly)
		{
			std::filesystem::remove(directory / "data/Meshes/mode_live.mesh");
			StartGame();
			EXPECT_THAT(TakeLogLines(), Contains("The mesh data/Meshes/mode_live.mesh couldn't be loaded, so it won't be drawn"));
			Graphics::cMesh* const step = Board().GetRunModeSign().mesh;
			ASSERT_NE(step, nullptr);
			// Finds the sign by its place, since its mesh pointer is null in one of the two run
			// modes.
			const auto countSign = [](const std::vector<sDraw>& i_draws) {
				return std::count_if(i_draws.begin(), i_draws.end(), [](const sDraw& i_draw) { return i_draw.x == -3.6f && i_draw.y == 4.2f; });
			};
			EXPECT_EQ(countSign(SubmitFrame()), 1);
			// No Refresh follows: the sign has to take up the new run mode by itself, and get its
			// mesh back on the second toggle.
			game->GetRules().ToggleRunMode();
			EXPECT_EQ(Board().GetRunModeSign().mesh, nullptr);
			EXPECT_EQ(countSign(SubmitFrame()), 0);
			game->GetRules().ToggleRunMode();
			EXPECT_EQ(Board().GetRunModeSign().mesh, step);
			EXPECT_EQ(countSign(SubmitFrame()), 1);
			StopGame();
		}

		TEST_F(SceneFrame, AFailingEffectFailsTheStartAndCleanUpLeavesNothing)
		{
			for (const char* const shader : { "animatedColor.shader", "standard.shader" })
			{
				SCOPED_TRACE(shader);
				const std::filesystem::path path = directory / "data/Shaders/Fragment" / shader;
				const std::string source = TestSupport::ReadWholeText(path);
				std::filesystem::remove(path);
				// Drops what was logged so far, so that the checks below read only this start.
				TakeLogLines();

				EXPECT_EQ(game->Initialize(), ResultCodes::FileMissing);
				const std::string log = TakeLog();
				EXPECT_THAT(log, HasSubstr(shader));
				EXPECT_THAT(log, Not(HasSubstr(".mesh")));
				EXPECT_THAT(log, Not(HasSubstr("was initialized")));
				// CleanUp must succeed after a failed Initialize too, and give back whatever was
				// loaded before the failure.
				StopGame();
				EXPECT_TRUE(Graphics::GetRegisteredShaders().empty());

				// Put back so that the next pass lacks only its own shader. The new game keeps the
				// state of the failed start out of that pass.
				TestSupport::WriteTextFile(path, source);
				game = std::make_unique<cDrivenGame>();
			}
		}
	}
}

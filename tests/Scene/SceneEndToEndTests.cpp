// The real program on an X display, driven with real keys through XTEST: what the board shows is
// read back from the window's pixels, at places projected with the game's own camera

#include "Game/sCamera.h"
#include "tests/Game/GameTestSupport.h"
#include "tests/Support/EndToEndTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quellon::SceneTests
{
	namespace
	{
		using namespace TestSupport;
		using testing::Contains;
		using testing::Not;

		constexpr std::int32_t Enter = 0x0D, Backspace = 0x08, Space = 0x20, F5 = 0x74;
		constexpr std::uint32_t StartTimeout = 20000, EndTimeout = 15000;
		// The clear colour (0.08, 0.1, 0.16) as 8-bit channels
		constexpr sColor Background{ 20, 26, 41 };

		bool IsNear(const sColor i_a, const sColor i_b, const int i_tolerance)
		{
			return std::abs(i_a.red - i_b.red) <= i_tolerance && std::abs(i_a.green - i_b.green) <= i_tolerance
				&& std::abs(i_a.blue - i_b.blue) <= i_tolerance;
		}
		bool IsBackground(const sColor i_color)
		{
			return IsNear(i_color, Background, 1);
		}
		// The mode buttons: lit ones are amber, the others slate
		bool IsLit(const sColor i_color)
		{
			return i_color.red > i_color.blue + 80;
		}
		// The teapot's glaze
		bool IsTeapot(const sColor i_color)
		{
			return i_color.red > 110 && i_color.green > 100 && i_color.blue > 80 && i_color.red >= i_color.blue;
		}

		// What a slot icon or a row entry shows, by the hue of its face
		enum class eShown
		{
			Nothing,
			Light,
			Heavy,
			Dodge,
			Jump,
		};
		const char* Name(const eShown i_shown)
		{
			constexpr const char* names[] = { "nothing", "light", "heavy", "dodge", "jump" };
			return names[static_cast<int>(i_shown)];
		}
		eShown Classify(const sColor i_color)
		{
			const int r = i_color.red, g = i_color.green, b = i_color.blue;
			if (b > r + 30 && b > g + 15)
			{
				return eShown::Light;
			}
			if (g > r + 30 && g > b + 30)
			{
				return eShown::Dodge;
			}
			if (r > b + 60 && g * 10 > r * 7)
			{
				return eShown::Jump;
			}
			if (r > g + 40 && r > b + 40)
			{
				return eShown::Heavy;
			}
			return eShown::Nothing;
		}

		struct sPixel
		{
			std::int32_t x = 0, y = 0;
		};

		// Where world points land in the client area, by the camera the game sets up
		class cProjection
		{
		public:
			void SetSize(const std::uint32_t i_width, const std::uint32_t i_height)
			{
				m_width = i_width;
				m_height = i_height;
				sCamera camera;
				camera.body.position = { 0.2f, 1.0f, 10.0f };
				m_worldToCamera = camera.GetWorldToCamera(0.0f);
				m_cameraToProjected = camera.GetCameraToProjected(static_cast<float>(i_width) / static_cast<float>(i_height));
			}

			sPixel Project(const float i_x, const float i_y, const float i_z = 0.0f) const
			{
				const double world[4] = { i_x, i_y, i_z, 1.0 };
				double view[4], clip[4];
				Transform(m_worldToCamera, world, view);
				Transform(m_cameraToProjected, view, clip);
				const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3];
				return { static_cast<std::int32_t>(std::lround((ndcX + 1.0) * 0.5 * m_width)),
					static_cast<std::int32_t>(std::lround((1.0 - ndcY) * 0.5 * m_height)) };
			}

			// World units per pixel on the board's plane, along y
			double PixelsPerUnit() const
			{
				return static_cast<double>(Project(0.0f, 0.0f).y - Project(0.0f, 1.0f).y);
			}

		private:
			static void Transform(const Math::cMatrix4x4& i_matrix, const double (&i_in)[4], double (&o_out)[4])
			{
				for (int row = 0; row < 4; ++row)
				{
					o_out[row] = 0.0;
					for (int column = 0; column < 4; ++column)
					{
						o_out[row] += static_cast<double>(i_matrix[static_cast<std::size_t>(4 * column + row)]) * i_in[column];
					}
				}
			}

			std::uint32_t m_width = 0, m_height = 0;
			Math::cMatrix4x4 m_worldToCamera, m_cameraToProjected;
		};

		// The board's layout
		float ModeX(const int i_mode) { return 1.9f * static_cast<float>(i_mode) - 2.55f; }
		float RowX(const int i_index) { return static_cast<float>(i_index) - 2.2f; }
		constexpr float PressedY = 2.2f, BufferY = 0.9f, OutputY = -0.4f;
		// The front of the mode buttons, which stand behind their icons
		constexpr float ButtonZ = -0.25f;

		class SceneEndToEnd : public cEndToEndTest
		{
		protected:
			SceneEndToEnd() : cEndToEndTest({ .isDataLinked = false, .hasTerminal = true }) {}

			// data/ as shipped, or a copy of it that the test may change
			void UseData(const bool i_isCopy)
			{
				ASSERT_FALSE(GetDirectory().empty());
				if (i_isCopy)
				{
					std::filesystem::copy(GetSourceDirectory() + "/data", Data(), std::filesystem::copy_options::recursive);
				}
				else
				{
					ASSERT_TRUE(LinkDataDirectory(GetDirectory()));
				}
			}
			std::string Data() const { return GetDirectory() + "/data"; }

			// Starts the program and waits for its first status line and its first frames
			void Start()
			{
				ASSERT_TRUE(StartProgram());
				ASSERT_TRUE(WaitForWindow(GameWindowClass, StartTimeout));
				ASSERT_TRUE(WaitForTitleStart("Input Buffering", StartTimeout));
				ASSERT_TRUE(WaitUntil([&] { return m_x11.IsWindowViewable(m_window); }, StartTimeout));
				ASSERT_TRUE(m_x11.FocusForKeys(m_window, StartTimeout));
				std::uint32_t width = 0, height = 0;
				ASSERT_TRUE(m_x11.GetClientSize(m_window, width, height));
				m_projection.SetSize(width, height);
				// The board is up once the mode buttons are drawn
				ASSERT_TRUE(WaitUntil([&] { return IsLit(ColorAt(ModeX(0) - 0.78f, 3.55f, ButtonZ)); }, StartTimeout));
			}

			// Each key is held until the log shows that the program acted on it
			void Tap(const std::int32_t i_key)
			{
				ASSERT_TRUE(PressGameKey(i_key));
			}
			void Type(const std::string& i_keys)
			{
				for (const char key : i_keys)
				{
					ASSERT_NO_FATAL_FAILURE(Tap(key == ' ' ? Space : std::toupper(static_cast<unsigned char>(key))));
				}
			}

			// Ends the program with Escape and returns its log
			std::vector<std::string> Finish()
			{
				EXPECT_TRUE(EndWithEscape(EndTimeout));
				EXPECT_TRUE(m_program->WaitForExit(EndTimeout));
				EXPECT_EQ(m_program->GetExitCode(), 0) << m_program->GetStandardError();
				return ReadLog();
			}

			const sImage& Capture()
			{
				m_image = {};
				EXPECT_TRUE(m_x11.ReadPixels(m_window, m_image));
				return m_image;
			}
			sColor ColorAt(const float i_x, const float i_y, const float i_z = 0.0f)
			{
				return PixelOf(Capture(), i_x, i_y, i_z);
			}
			sColor PixelOf(const sImage& i_image, const float i_x, const float i_y, const float i_z = 0.0f) const
			{
				const sPixel pixel = m_projection.Project(i_x, i_y, i_z);
				if (pixel.x < 0 || pixel.y < 0 || static_cast<std::uint32_t>(pixel.x) >= i_image.width || static_cast<std::uint32_t>(pixel.y) >= i_image.height)
				{
					ADD_FAILURE() << "(" << i_x << ", " << i_y << ") lies outside the window";
					return {};
				}
				return i_image.At(static_cast<std::uint32_t>(pixel.x), static_cast<std::uint32_t>(pixel.y));
			}

			// Waits until the board shows what the check asks for (the program draws asynchronously)
			bool WaitForBoard(const std::function<bool(const sImage&)>& i_check, const std::uint32_t i_timeout = 5000)
			{
				return WaitUntil([&] { return i_check(Capture()); }, i_timeout, 30);
			}

			// A press's icon, sampled on its face beside the letter
			eShown ShownAt(const sImage& i_image, const float i_x, const float i_y) const
			{
				return Classify(PixelOf(i_image, i_x - 0.27f, i_y + 0.27f));
			}
			std::vector<eShown> Row(const sImage& i_image, const float i_y, const int i_count) const
			{
				std::vector<eShown> row;
				for (int k = 0; k < i_count; ++k)
				{
					row.push_back(ShownAt(i_image, RowX(k), i_y));
				}
				return row;
			}
			std::vector<bool> LitButtons(const sImage& i_image) const
			{
				std::vector<bool> lit;
				for (int i = 0; i < 3; ++i)
				{
					// The button's left end, beside its icon
					lit.push_back(IsLit(PixelOf(i_image, ModeX(i) - 0.78f, 3.55f, ButtonZ)));
				}
				return lit;
			}
			// The priority marker's body over slot j
			bool IsMarkerOver(const sImage& i_image, const int i_slot) const
			{
				return !IsBackground(PixelOf(i_image, RowX(i_slot), 1.32f + 0.12f));
			}
			// A slot frame's lower edge (below the teapot's reach)
			bool IsFrameAt(const sImage& i_image, const int i_slot) const
			{
				return !IsBackground(PixelOf(i_image, RowX(i_slot), BufferY - 0.44f, -0.4f));
			}

			// The teapot's extent in pixels: leftmost column, rightmost column and top row of its glaze
			struct sExtent
			{
				int left = 0, right = 0, top = 0;
				bool isFound = false;
			};
			// Where the teapot can be: at rest and at every point of its motions
			std::pair<sPixel, sPixel> TeapotArea() const
			{
				return { m_projection.Project(1.9f, 2.2f), m_projection.Project(4.2f, 0.45f) };
			}
			// A frame's teapot area alone: a small read, so that the watch takes little of the time
			// that a slow program needs for its frames
			const sImage& CaptureTeapotArea()
			{
				const auto [from, to] = TeapotArea();
				m_image = {};
				EXPECT_TRUE(m_x11.ReadPixels(m_window, m_image, from.x, from.y, to.x, to.y));
				return m_image;
			}
			sExtent TeapotExtent(const sImage& i_image) const
			{
				const auto [from, to] = TeapotArea();
				sExtent extent{ to.x, from.x, to.y, false };
				for (int y = std::max(from.y, 0); y < std::min<int>(to.y, static_cast<int>(i_image.height)); ++y)
				{
					for (int x = std::max(from.x, 0); x < std::min<int>(to.x, static_cast<int>(i_image.width)); ++x)
					{
						if (IsTeapot(i_image.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))))
						{
							extent.left = std::min(extent.left, x);
							extent.right = std::max(extent.right, x);
							extent.top = std::min(extent.top, y);
							extent.isFound = true;
						}
					}
				}
				return extent;
			}
			// The furthest the teapot was seen from its rest in each direction, over every frame watched
			struct sReach
			{
				int left = 0, right = 0, top = 0;
			};
			// Watches frame after frame, each one adding to the reach, until the condition holds for
			// the reach and the latest extent (true), or the time-out passed (false); with a key, the
			// key is held down meanwhile, so the watch starts before the program acts on it
			bool WatchTeapot(sReach& io_reach, const std::function<bool(const sReach&, const sExtent&)>& i_isDone, const std::int32_t i_heldKey = 0)
			{
				constexpr std::uint32_t timeout = 20000;
				const auto isDone = [&] {
					const sExtent extent = TeapotExtent(CaptureTeapotArea());
					if (extent.isFound)
					{
						io_reach.left = std::min(io_reach.left, extent.left);
						io_reach.right = std::max(io_reach.right, extent.right);
						io_reach.top = std::min(io_reach.top, extent.top);
					}
					return extent.isFound && i_isDone(io_reach, extent);
				};
				return (i_heldKey != 0) ? static_cast<bool>(HoldKeyUntil(i_heldKey, isDone, timeout)) : WaitUntil(isDone, timeout, 0);
			}
			// Presses of one input that wait in the air (In the air, step run mode), to come out together
			// at the landing, so that the teapot plays them back to back; E between two of them shows that
			// the first was let go (it only toggles expiry, which the long windows make moot)
			void Queue(const std::int32_t i_key, const int i_count)
			{
				for (int k = 0; k < i_count; ++k)
				{
					if (k > 0)
					{
						ASSERT_NO_FATAL_FAILURE(Tap('E'));
					}
					ASSERT_NO_FATAL_FAILURE(Tap(i_key));
				}
			}

			cProjection m_projection;
			sImage m_image;
		};

		void PrintTo(const eShown i_shown, std::ostream* o_stream)
		{
			*o_stream << Name(i_shown);
		}

		TEST_F(SceneEndToEnd, TheBoardFollowsTheKeys)
		{
			UseData(false);
			Start();
			// Where nothing is drawn, the clear colour shows
			const sImage& start = Capture();
			for (const auto& [x, y] : { std::pair{ 0.2f, -2.6f }, std::pair{ 4.6f, 2.2f }, std::pair{ -4.5f, -1.5f } })
			{
				EXPECT_TRUE(IsBackground(PixelOf(start, x, y))) << x << ", " << y;
			}
			EXPECT_THAT(LitButtons(start), testing::ElementsAre(true, false, false));

			// The lit button follows the mode
			Tap('3');
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return LitButtons(i) == std::vector<bool>{ false, false, true }; }));
			Tap('2');
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return LitButtons(i) == std::vector<bool>{ false, true, false }; }));

			// Presses wait in the slots and show in the pressed row; the marker stands over the heavy
			// attack, which ranks above the light attack and the jump
			Type("jk ");
			const std::vector<eShown> waiting = { eShown::Light, eShown::Heavy, eShown::Jump, eShown::Nothing, eShown::Nothing };
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return Row(i, BufferY, 5) == waiting; }))
				<< testing::PrintToString(Row(m_image, BufferY, 5));
			EXPECT_THAT(Row(m_image, PressedY, 4), testing::ElementsAre(eShown::Light, eShown::Heavy, eShown::Jump, eShown::Nothing));
			EXPECT_THAT(Row(m_image, OutputY, 1), testing::ElementsAre(eShown::Nothing));
			EXPECT_FALSE(IsMarkerOver(m_image, 0));
			EXPECT_TRUE(IsMarkerOver(m_image, 1));
			EXPECT_FALSE(IsMarkerOver(m_image, 2));

			// Enter: all come out, highest priority first, and the slots are empty again
			const std::vector<eShown> outputs = { eShown::Heavy, eShown::Light, eShown::Jump, eShown::Nothing };
			Tap(Enter);
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return Row(i, OutputY, 4) == outputs; }))
				<< testing::PrintToString(Row(m_image, OutputY, 4));
			EXPECT_THAT(Row(m_image, BufferY, 3), testing::ElementsAre(eShown::Nothing, eShown::Nothing, eShown::Nothing));
			EXPECT_FALSE(IsMarkerOver(m_image, 1));
			Finish();
		}

		TEST_F(SceneEndToEnd, TheTeapotLungesForALightAttackHopsForAJumpAndRestsAfterBackspace)
		{
			// A frame is drawn whenever the (possibly slow, sanitized) program gets to it, so no single
			// frame is sure to show a motion's peak: motions are queued and watched frame after frame
			// until what is asked for has been seen. Duplicates are allowed and every window is long, so
			// all the queued presses wait for the landing
			constexpr int QueuedCount = 5;
			constexpr int MaxRounds = 6;
			UseData(true);
			GameTests::WriteFileBytes(Data() + "/InputBuffers/combat.inputbuffer",
				GameTests::MakeTableBytes(QueuedCount, true, { { "LightAttack", 60.0f, 1 }, { "HeavyAttack", 60.0f, 2 }, { "Dodge", 60.0f, 3 }, { "Jump", 60.0f, 0 } }));
			Start();
			const sExtent rest = TeapotExtent(Capture());
			ASSERT_TRUE(rest.isFound);
			const int unit = static_cast<int>(m_projection.PixelsPerUnit());
			const auto isAtRest = [&](const sExtent& i_extent) {
				return i_extent.top == rest.top && i_extent.left == rest.left && i_extent.right == rest.right;
			};
			const auto playCount = [&](const std::string& i_input) { return static_cast<int>(CountInLogSoFar("Teapot plays: " + i_input)); };

			// Each frame shows one moment, and a motion starts anew at a frame, so a program that draws a
			// frame less often than a motion lasts (a lunge is 0.35 s) shows none of it. So presses of one
			// input are queued and landed with Enter (the watch starts with its press) and played again,
			// up to MaxRounds times, until the frames have shown what is asked for; io_count counts the
			// presses queued. Then the watch goes on until the last has been played and the teapot rests
			const auto playUntilSeen = [&](const std::int32_t i_key, const std::string& i_input, sReach& io_reach, const std::function<bool()>& i_isSeen,
										   int& io_count) {
				for (int round = 0; (round < MaxRounds) && !i_isSeen(); ++round)
				{
					Queue(i_key, QueuedCount);
					io_count += QueuedCount;
					if (HasFatalFailure()
						|| !WatchTeapot(io_reach, [&](const sReach&, const sExtent& i_extent) { return i_isSeen() || (playCount(i_input) == io_count && isAtRest(i_extent)); },
							Enter))
					{
						return false;
					}
				}
				EXPECT_TRUE(WatchTeapot(io_reach, [&](const sReach&, const sExtent& i_extent) { return playCount(i_input) == io_count && isAtRest(i_extent); }))
					<< "back at rest after " << i_input;
				return true;
			};

			// Light attacks: a short lunge to the right (0.3), no rise
			Tap('3');
			sReach lunge{ rest.left, rest.right, rest.top };
			const auto hasLunged = [&] { return lunge.right - rest.right > unit * 4 / 100; };
			int lightCount = 0;
			ASSERT_TRUE(playUntilSeen('J', "LightAttack", lunge, hasLunged, lightCount)) << "after " << lightCount << " light attacks";
			EXPECT_TRUE(hasLunged()) << "the lunge reached " << lunge.right << " from " << rest.right << " in " << lightCount << " light attacks";
			EXPECT_LE(rest.top - lunge.top, 2);

			// The last lunge's first frame is at rest too, so it may still be playing. Backspace stops it:
			// every frame from the one with "Cleared" on shows the teapot at rest, and the frame that the
			// window shows when the first hop begins is one of them, since the queueing below takes a
			// poll, and so a frame, for each of its keys
			Tap(Backspace);

			// Jumps: a hop (0.7) with no sideways motion
			sReach hop{ rest.left, rest.right, rest.top };
			const auto hasHopped = [&] { return rest.top - hop.top > unit * 25 / 100; };
			int jumpCount = 0;
			ASSERT_TRUE(playUntilSeen(Space, "Jump", hop, hasHopped, jumpCount)) << "after " << jumpCount << " jumps";
			EXPECT_TRUE(hasHopped()) << "the hop reached " << hop.top << " from " << rest.top << " in " << jumpCount << " jumps";
			EXPECT_LE(rest.left - hop.left, 2);
			EXPECT_LE(hop.right - rest.right, 2);

			// More hops, and Backspace as soon as the first of them is played: at rest at once, and none
			// of the rest is played
			Queue(Space, QueuedCount);
			ASSERT_TRUE(HoldKeyUntil(Enter, [&] { return playCount("Jump") > jumpCount; }));
			Tap(Backspace);
			EXPECT_TRUE(WatchTeapot(hop, [&](const sReach&, const sExtent& i_extent) { return isAtRest(i_extent); })) << "at rest after Backspace";
			EXPECT_LE(rest.left - hop.left, 2);
			EXPECT_LE(hop.right - rest.right, 2);
			const auto log = Finish();
			EXPECT_THAT(log, Contains("Teapot plays: LightAttack"));
			// The last "Cleared" (the first stopped the lunges)
			ASSERT_EQ(std::count(log.begin(), log.end(), "Cleared"), 2);
			const auto cleared = std::find(log.rbegin(), log.rend(), "Cleared").base() - 1;
			const auto playedBefore = std::count(log.begin(), cleared, "Teapot plays: Jump") - jumpCount;
			EXPECT_GE(playedBefore, 1);
			EXPECT_LT(playedBefore, QueuedCount) << "hopping when Backspace came";
			EXPECT_EQ(std::count_if(cleared, log.end(), [](const std::string& i_line) { return i_line.starts_with("Teapot plays"); }), 0);
		}

		TEST_F(SceneEndToEnd, WithExpiryOnAWaitingPressSinksUntilItExpires)
		{
			// A jump with a long window, so that the frames that a sanitized program on a loaded machine
			// draws, and that the test reads back, show it sinking several times
			UseData(true);
			GameTests::WriteFileBytes(Data() + "/InputBuffers/combat.inputbuffer",
				GameTests::MakeTableBytes(5, false, { { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 10.0f, 0 } }));
			Start();
			// Step run mode with expiry on: the jump waits for Enter while its window runs out. Space is
			// held from before the press until the press is gone, so the watch sees it from its start
			Type("2e");
			ASSERT_TRUE(m_x11.PressKey(Space));
			const auto jumpTop = [&](const sImage& i_image) -> std::optional<int> {
				// The highest row of the jump's colour in a column through the first slot
				const sPixel from = m_projection.Project(RowX(0) - 0.27f, BufferY + 0.5f), to = m_projection.Project(RowX(0) - 0.27f, BufferY - 0.9f);
				for (int y = from.y; y < to.y; ++y)
				{
					if (Classify(i_image.At(static_cast<std::uint32_t>(from.x), static_cast<std::uint32_t>(y))) == eShown::Jump)
					{
						return y;
					}
				}
				return std::nullopt;
			};
			// Every frame from the press until it is gone (its window is 10 s of simulation time, which a
			// slow program takes longer to reach)
			std::vector<int> tops, times;
			const auto begin = std::chrono::steady_clock::now();
			EXPECT_TRUE(WaitUntil(
				[&] {
					const auto top = jumpTop(Capture());
					if (top)
					{
						tops.push_back(*top);
						times.push_back(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count()));
					}
					return !top && !tops.empty();
				},
				60000, 0));
			ASSERT_TRUE(m_x11.ReleaseKey(Space));
			ASSERT_GE(tops.size(), 3u);
			const int unit = static_cast<int>(m_projection.PixelsPerUnit());
			// Down by up to 0.4 as the window runs out, never up; then the press is gone
			const std::string trace = testing::PrintToString(tops) + " at " + testing::PrintToString(times);
			EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << trace;
			EXPECT_GT(tops.back() - tops.front(), unit * 20 / 100) << trace;
			EXPECT_LE(tops.back() - tops.front(), unit * 42 / 100) << trace;
			EXPECT_EQ(jumpTop(Capture()), std::nullopt);
			const auto log = Finish();
			EXPECT_THAT(log, Contains("1 press(es) expired before they could be used (still buffered: nothing)"));
		}

		TEST_F(SceneEndToEnd, MissingMeshesLeaveTheirObjectsUndrawnAndTheProgramRunsOn)
		{
			UseData(true);
			std::filesystem::remove(Data() + "/Meshes/mode_live.mesh");
			std::filesystem::remove(Data() + "/Meshes/slot_light.mesh");
			Start();
			// The run-mode sign: STEP, nothing in the live run mode, STEP again
			const auto sign = [&] { return ColorAt(-3.6f - 0.5f, 4.2f + 0.1f); };
			EXPECT_FALSE(IsBackground(sign()));
			Tap('T');
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return IsBackground(PixelOf(i, -4.1f, 4.3f)); }));
			Tap('2');
			Tap('T');
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return !IsBackground(PixelOf(i, -4.1f, 4.3f)); }));

			// Light attack entries are never drawn, whatever input they show. The marker over the first
			// slot (the heavy attack, once the second light attack replaced the first) shows a frame
			// drawn after the last key
			Type("jkj");
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return IsMarkerOver(i, 0); }));
			const sImage& board = m_image;
			EXPECT_THAT(Row(board, PressedY, 3), testing::ElementsAre(eShown::Nothing, eShown::Nothing, eShown::Nothing));
			EXPECT_THAT(Row(board, BufferY, 2), testing::ElementsAre(eShown::Nothing, eShown::Nothing));
			EXPECT_TRUE(IsBackground(PixelOf(board, RowX(0) - 0.27f, PressedY + 0.27f)));
			const auto log = Finish();
			EXPECT_THAT(log, Contains("The mesh data/Meshes/mode_live.mesh couldn't be loaded, so it won't be drawn"));
			EXPECT_THAT(log, Contains("The mesh data/Meshes/slot_light.mesh couldn't be loaded, so it won't be drawn"));
			EXPECT_THAT(log, Contains("Pelko's QUELLON Game was cleaned up"));
		}

		TEST_F(SceneEndToEnd, SlotFramesFollowTheCapacityUpToEight)
		{
			for (const auto& [capacity, frames] : { std::pair{ 3, 3 }, std::pair{ 20, 8 } })
			{
				SCOPED_TRACE(capacity);
				Renew();
				UseData(true);
				GameTests::WriteFileBytes(Data() + "/InputBuffers/combat.inputbuffer",
					GameTests::MakeTableBytes(static_cast<std::uint8_t>(capacity), true,
						{ { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
				Start();
				const sImage& board = Capture();
				for (int j = 0; j < 9; ++j)
				{
					EXPECT_EQ(IsFrameAt(board, j), j < frames) << "slot " << j;
				}
				Finish();
			}
		}

		TEST_F(SceneEndToEnd, F5ReloadsTheTableAndTheSlotFramesFollowItsCapacityUnlessTheLoaderRefusesIt)
		{
			const auto writeTable = [&](const std::uint8_t i_capacity) {
				GameTests::WriteFileBytes(Data() + "/InputBuffers/combat.inputbuffer",
					GameTests::MakeTableBytes(i_capacity, true, { { "LightAttack", 0.8f, 1 }, { "HeavyAttack", 1.0f, 2 }, { "Dodge", 0.5f, 3 }, { "Jump", 1.5f, 0 } }));
			};
			const auto framesShown = [&](const sImage& i_image) {
				int count = 0;
				while ((count < 9) && IsFrameAt(i_image, count))
				{
					++count;
				}
				return count;
			};
			UseData(true);
			writeTable(3);
			Start();
			EXPECT_EQ(framesShown(Capture()), 3);

			// A file that the loader refuses leaves the running table and the board as they were
			GameTests::WriteFileBytes(Data() + "/InputBuffers/combat.inputbuffer", { 'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'b', 'l', 'e' });
			Tap(F5);
			EXPECT_EQ(framesShown(Capture()), 3);

			// E between the two reloads shows that F5 was let go; it only toggles expiry
			Tap('E');
			writeTable(5);
			Tap(F5);
			EXPECT_TRUE(WaitForBoard([&](const sImage& i) { return framesShown(i) == 5; })) << framesShown(Capture());
			const auto log = Finish();
			EXPECT_THAT(log, Contains(testing::StartsWith("The input buffer file data/InputBuffers/combat.inputbuffer")));
			EXPECT_THAT(log, Contains(testing::StartsWith("Reloaded the input table: capacity 5")));
		}

		TEST_F(SceneEndToEnd, AMissingOrBrokenFragmentShaderFailsTheStartWithoutLeaks)
		{
			struct sCase
			{
				const char* name;
				const char* shader;
				bool isMissing;
			};
			for (const sCase& c : { sCase{ "missing", "standard.shader", true }, sCase{ "broken", "animatedColor.shader", false } })
			{
				SCOPED_TRACE(c.name);
				Renew();
				UseData(true);
				const std::string path = Data() + "/Shaders/Fragment/" + c.shader;
				if (c.isMissing)
				{
					std::filesystem::remove(path);
				}
				else
				{
					ASSERT_TRUE(WriteTextFile(path, "#version 420\nvoid main() { this is not a shader }\n"));
				}
				ASSERT_TRUE(StartProgram());
				const tWindowId box = m_x11.WaitForWindowByTitle("Message to User", StartTimeout);
				ASSERT_NE(box, 0u) << m_program->GetStandardError();
				EXPECT_TRUE(WaitUntil([&] { return m_x11.IsWindowViewable(box); }, StartTimeout));
				ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeout));
				ASSERT_TRUE(m_x11.TapKey(Enter));
				ASSERT_TRUE(m_program->WaitForExit(EndTimeout));
				EXPECT_EQ(m_program->GetExitCode(), 1);
				const auto log = ReadLog();
				EXPECT_THAT(log, Contains(testing::HasSubstr(c.shader)));
				EXPECT_THAT(log, Contains("Pelko's QUELLON Game was cleaned up"));
				EXPECT_THAT(log, Not(Contains(testing::HasSubstr("Not every shader was released"))));
				EXPECT_THAT(log, Not(Contains(testing::HasSubstr(".mesh"))));
				ASSERT_FALSE(log.empty());
				EXPECT_EQ(log.back(), "Closing log file");
			}
		}

		TEST_F(SceneEndToEnd, AFullSessionEndsCleanly)
		{
			UseData(false);
			Start();
			// Step run mode in every mode, expiry on and off, Enter and Backspace
			Type("1jkl 2jk l");
			Tap(Enter);
			Type("3 kj");
			Tap(Enter);
			Type("e2jkj");
			Tap(Backspace);
			Type("e");
			// The live run mode (expiry on), every mode again
			Type("t1jl2jk 3");
			// In the air, the jump and the dodge wait for the landing, come out after it, and the
			// player is free again
			const std::string freeAgain = "The action ended and the buffer is empty";
			const std::size_t freeBefore = CountInLogSoFar(freeAgain);
			Type(" l");
			EXPECT_TRUE(WaitUntil([&] { return CountInLogSoFar(freeAgain) > freeBefore; }, 20000));
			Type("2kj");
			// Enter only cuts the attack short in the live run mode, which writes nothing itself: it is
			// held until the next output (or the empty buffer) shows the attack over, cut or not
			const auto actionsOver = [&] { return CountInLogSoFar("(the previous action ended)") + CountInLogSoFar(freeAgain); };
			const std::size_t overBefore = actionsOver();
			ASSERT_TRUE(HoldKeyUntil(Enter, [&] { return actionsOver() > overBefore; }));
			Type("e3 ");
			Tap(Backspace);
			Type("t");
			EXPECT_TRUE(WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").ends_with("E: expiry off   T: step"); }, 5000));
			const auto log = Finish();
			ASSERT_GE(log.size(), 2u);
			EXPECT_EQ(log.back(), "Closing log file");
			const auto cleanedUp = std::find(log.begin(), log.end(), "Pelko's QUELLON Game was cleaned up");
			ASSERT_NE(cleanedUp, log.end());
			EXPECT_EQ(std::count(log.begin(), log.end(), "Pelko's QUELLON Game was cleaned up"), 1);
			for (const char* const line : { "Run mode is now LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)",
					 "Run mode is now STEP (Enter ends the attack / jump)", "Expiry is now OFF", "Cleared", "The attack ended. Buffered: Jump" })
			{
				EXPECT_THAT(log, Contains(line));
			}
			for (auto line = log.begin(); line != log.end(); ++line)
			{
				EXPECT_EQ(line->find("rror"), std::string::npos) << *line;
			}
		}
	}
}

// The meshes where the game puts them: everything in view from the fixed camera, labels clear of
// their rows, and the teapot's corner free of the board

#include "AssetTestSupport.h"
#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace quellon::Tests
{
	namespace
	{
		// The game's camera: at (0.2, 1, 10) looking down -z, 45 degrees vertical field of view, 1280 x 960
		constexpr double cameraX = 0.2, cameraY = 1.0, cameraZ = 10.0;
		constexpr double aspectRatio = 1280.0 / 960.0;
		const double yScale = 1.0 / std::tan(3.14159265358979 / 8.0);

		// The shipped input table's buffer capacity; slots from the sixth on would stand where the teapot is
		constexpr int shippedSlots = 5;

		struct sPlaced
		{
			std::string what;
			std::string mesh;
			double x, y, z;
		};

		struct sBox
		{
			double left, bottom, right, top;
		};

		const sBounds& BoundsOf(const std::string& i_mesh)
		{
			static std::map<std::string, sBounds> cache;
			const auto found = cache.find(i_mesh);
			if (found != cache.end())
			{
				return found->second;
			}
			std::string reason;
			const auto mesh = ParseMesh(ReadFileBytes(SourcePath("data/Meshes/" + i_mesh + ".mesh")), reason);
			EXPECT_TRUE(mesh) << i_mesh << ": " << reason;
			return cache[i_mesh] = mesh ? GetBounds(*mesh) : sBounds{ { 0, 0, 0 }, { 0, 0, 0 } };
		}

		sBox WorldBox(const sPlaced& i_placed)
		{
			const sBounds& bounds = BoundsOf(i_placed.mesh);
			return { i_placed.x + bounds.minimum[0], i_placed.y + bounds.minimum[1], i_placed.x + bounds.maximum[0], i_placed.y + bounds.maximum[1] };
		}

		bool Overlap(const sBox& i_a, const sBox& i_b)
		{
			return (i_a.left < i_b.right) && (i_b.left < i_a.right) && (i_a.bottom < i_b.top) && (i_b.bottom < i_a.top);
		}

		// Where in normalised device coordinates each corner of the placed mesh's box lands; the
		// largest distance from the centre in x and in y
		void ProjectExtent(const sPlaced& i_placed, double& o_x, double& o_y)
		{
			const sBounds& bounds = BoundsOf(i_placed.mesh);
			o_x = o_y = 0.0;
			for (int corner = 0; corner < 8; ++corner)
			{
				const double x = i_placed.x + ((corner & 1) ? bounds.maximum[0] : bounds.minimum[0]) - cameraX;
				const double y = i_placed.y + ((corner & 2) ? bounds.maximum[1] : bounds.minimum[1]) - cameraY;
				const double depth = cameraZ - (i_placed.z + ((corner & 4) ? bounds.maximum[2] : bounds.minimum[2]));
				o_x = std::max(o_x, std::fabs(x / depth * yScale / aspectRatio));
				o_y = std::max(o_y, std::fabs(y / depth * yScale));
			}
		}

		const char* const pressMeshes[] = { "slot_light", "slot_heavy", "slot_dodge", "slot_jump" };

		// Every fixed object, and the moving ones at every place they can take
		std::vector<sPlaced> WholeBoard(const int i_slots, const bool i_teapotInMotion)
		{
			std::vector<sPlaced> board;
			const char* const icons[] = { "icon_free", "icon_attack", "icon_air" };
			for (int i = 0; i < 3; ++i)
			{
				const double x = 1.9 * i - 2.55;
				board.push_back({ "mode button " + std::to_string(i), "button_on", x, 3.55, -0.3 });
				board.push_back({ "mode icon " + std::to_string(i), icons[i], x, 3.55, 0.0 });
			}
			board.push_back({ "legend", "legend", 2.6, 4.15, 0.0 });
			board.push_back({ "run-mode sign (step)", "mode_step", -3.6, 4.2, 0.0 });
			board.push_back({ "run-mode sign (live)", "mode_live", -3.6, 4.2, 0.0 });
			board.push_back({ "input row label", "row_input", -3.35, 2.2, 0.0 });
			board.push_back({ "buffer row label", "row_buffer", -3.35, 0.9, 0.0 });
			board.push_back({ "output row label", "row_output", -3.35, -0.4, 0.0 });
			for (int k = 0; k < 6; ++k)
			{
				for (const char* press : pressMeshes)
				{
					board.push_back({ "pressed entry " + std::to_string(k), press, k - 2.2, 2.2, 0.0 });
					board.push_back({ "output entry " + std::to_string(k), press, k - 2.2, -0.4, 0.0 });
				}
				board.push_back({ "play marker " + std::to_string(k), "marker", k - 2.2, 0.02, 0.0 });
			}
			for (int j = 0; j < i_slots; ++j)
			{
				board.push_back({ "slot frame " + std::to_string(j), "slot_frame", j - 2.2, 0.9, -0.4 });
				for (const char* press : pressMeshes)
				{
					// Fresh, and sunk by the whole 0.4 as its window runs out
					board.push_back({ "slot icon " + std::to_string(j), press, j - 2.2, 0.9, 0.0 });
					board.push_back({ "sunk slot icon " + std::to_string(j), press, j - 2.2, 0.5, 0.0 });
				}
				board.push_back({ "priority marker " + std::to_string(j), "marker", j - 2.2, 1.32, 0.0 });
			}
			board.push_back({ "teapot", "teapot", 2.95, 0.6, 0.0 });
			if (i_teapotInMotion)
			{
				// The far ends of the lunge, the step back, the thrust and the hop
				for (const double dx : { -0.45, -0.25, 0.3, 0.45 })
				{
					board.push_back({ "moving teapot", "teapot", 2.95 + dx, 0.6, 0.0 });
				}
				board.push_back({ "hopping teapot", "teapot", 2.95, 1.3, 0.0 });
			}
			return board;
		}
	}

	TEST(BoardLayout, EverythingIsInViewWhereverItGoes)
	{
		// Eight slots at most are shown, whatever the capacity
		for (const sPlaced& placed : WholeBoard(8, true))
		{
			double x = 0.0, y = 0.0;
			ProjectExtent(placed, x, y);
			// A little margin, so nothing touches the window's edge
			EXPECT_LT(x, 0.985) << placed.what << " (" << placed.mesh << ") reaches out of the window sideways";
			EXPECT_LT(y, 0.985) << placed.what << " (" << placed.mesh << ") reaches out of the window at the top or bottom";
		}
	}

	TEST(BoardLayout, NothingStandsInTheTeapotsWayAtRest)
	{
		const sBox teapot = WorldBox({ "teapot", "teapot", 2.95, 0.6, 0.0 });
		for (const sPlaced& placed : WholeBoard(shippedSlots, false))
		{
			if (placed.mesh != "teapot")
			{
				EXPECT_FALSE(Overlap(teapot, WorldBox(placed))) << placed.what << " (" << placed.mesh << ") overlaps the teapot";
			}
		}
	}

	TEST(BoardLayout, FixedTextsAndButtonsKeepClearOfEachOther)
	{
		const std::vector<sPlaced> board = WholeBoard(8, false);
		const auto find = [&board](const std::string& i_what) {
			for (const sPlaced& placed : board)
			{
				if (placed.what == i_what)
				{
					return placed;
				}
			}
			ADD_FAILURE() << "no " << i_what;
			return sPlaced{};
		};
		// Pairs that share the top of the board or a row
		const std::pair<const char*, const char*> pairs[] = {
			{ "legend", "mode button 0" }, { "legend", "mode button 1" }, { "legend", "mode button 2" }, { "legend", "run-mode sign (step)" },
			{ "legend", "run-mode sign (live)" }, { "run-mode sign (step)", "mode button 0" }, { "run-mode sign (live)", "mode button 0" },
			{ "mode button 0", "mode button 1" }, { "mode button 1", "mode button 2" }, { "input row label", "pressed entry 0" },
			{ "buffer row label", "slot frame 0" }, { "output row label", "output entry 0" }, { "input row label", "run-mode sign (step)" },
			{ "pressed entry 0", "pressed entry 1" }, { "slot frame 0", "slot frame 1" }, { "priority marker 0", "pressed entry 0" },
			{ "priority marker 0", "slot icon 0" }, { "play marker 0", "output entry 0" }, { "mode button 0", "pressed entry 0" },
		};
		for (const auto& [first, second] : pairs)
		{
			EXPECT_FALSE(Overlap(WorldBox(find(first)), WorldBox(find(second)))) << first << " overlaps " << second;
		}
	}

	TEST(BoardLayout, LabelsAndIconsFitTheirPlaces)
	{
		// The rows' entries start at x = -2.6; labels end before them and are tall enough to read
		for (const char* label : { "row_input", "row_output", "row_buffer" })
		{
			const sBounds& bounds = BoundsOf(label);
			EXPECT_LE(-3.35 + bounds.maximum[0], -2.7) << label;
			EXPECT_GE(bounds.Height(), 0.2f) << label;
		}
		// Slots stand one unit apart
		for (const char* press : pressMeshes)
		{
			EXPECT_LE(BoundsOf(press).Width(), 0.9f) << press;
			EXPECT_LE(BoundsOf(press).Height(), 0.9f) << press;
		}
		// The mode's name lies on its button and in front of it
		for (const char* icon : { "icon_free", "icon_attack", "icon_air" })
		{
			const sBounds& name = BoundsOf(icon);
			const sBounds& button = BoundsOf("button_off");
			EXPECT_GE(name.minimum[0], button.minimum[0] + 0.1f) << icon;
			EXPECT_LE(name.maximum[0], button.maximum[0] - 0.1f) << icon;
			EXPECT_GE(name.minimum[1], button.minimum[1]) << icon;
			EXPECT_LE(name.maximum[1], button.maximum[1]) << icon;
			EXPECT_GT(name.maximum[2], -0.3f + button.maximum[2]) << icon;
		}
		// The two buttons and the two signs are the same shape, so switching moves nothing
		for (const auto& [first, second] : { std::pair{ "button_off", "button_on" }, std::pair{ "mode_step", "mode_live" } })
		{
			for (int c = 0; c < 3; ++c)
			{
				EXPECT_NEAR(BoundsOf(first).minimum[c], BoundsOf(second).minimum[c], 1e-4) << first;
				EXPECT_NEAR(BoundsOf(first).maximum[c], BoundsOf(second).maximum[c], 1e-4) << first;
			}
		}
	}

	TEST(BoardLayout, TheTeapotIsAboutOneAndAHalfSlotsWideAndRestsOnItsOrigin)
	{
		const sBounds& teapot = BoundsOf("teapot");
		EXPECT_NEAR(teapot.Width(), 1.2f, 0.1f);
		EXPECT_NEAR(teapot.minimum[1], 0.0f, 1e-4f);
		EXPECT_GT(teapot.Height(), 0.4f);
		// Its body stands on the origin: the spout and the handle reach out to either side
		EXPECT_LT(teapot.minimum[0], -0.4f);
		EXPECT_GT(teapot.maximum[0], 0.4f);
	}
}

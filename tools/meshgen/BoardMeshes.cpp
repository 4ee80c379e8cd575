#include "tools/meshgen/BoardMeshes.h"

#include "Game/Rules/ControlKeys.h"
#include "tools/meshgen/BlockFont.h"
#include "tools/meshgen/Shapes.h"
#include "tools/meshgen/Teapot.h"

#include <fstream>
#include <iterator>
#include <string>

// Sizes follow the board: slots and entries stand 1 unit apart, the mode buttons 1.9 apart, and
// at 1280 x 960 one world unit at z = 0 is about 116 pixels. Text cells are at least 0.032 wide
// and 0.04 tall, so strokes are 4 pixels or more and letters at least 0.28 units (32 pixels) high.
namespace quellon::MeshGen
{
	namespace
	{
		constexpr sColor darkInk{ 18, 22, 34, 255 };
		constexpr sColor paleText{ 238, 242, 250, 255 };

		// A press icon: a rounded, bevelled tile in the input's colour; its symbol is added on top
		void AddPressTile(cMeshBuilder& io_mesh, const sColor& i_color)
		{
			AddBevelledPrism(io_mesh, MakeRoundedRectangle(0.0f, 0.0f, 0.8f, 0.8f, 0.14f, 4), 0.06f, 0.06f, -0.08f, i_color);
		}

		bool AddTileLetter(cMeshBuilder& io_mesh, const char* i_letter, const sColor& i_color, std::string& o_errorMessage)
		{
			sTextStyle style;
			style.cellWidth = 0.066f;
			style.cellHeight = 0.066f;
			style.zBack = 0.04f;
			style.zFront = 0.1f;
			style.color = i_color;
			return AddText(io_mesh, i_letter, 0.0f, 0.0f, eAlign::Center, style, o_errorMessage);
		}

		bool BuildLetterTile(cMeshBuilder& io_mesh, const sColor& i_tile, const char* i_letter, const sColor& i_ink, std::string& o_errorMessage)
		{
			AddPressTile(io_mesh, i_tile);
			return AddTileLetter(io_mesh, i_letter, i_ink, o_errorMessage);
		}

		void BuildJumpTile(cMeshBuilder& io_mesh, const sColor& i_tile, const sColor& i_ink)
		{
			AddPressTile(io_mesh, i_tile);
			// An arrow pointing up: a head over a shaft, raised in front of the tile
			AddBevelledPrism(io_mesh, { { -0.2f, 0.0f }, { 0.2f, 0.0f }, { 0.0f, 0.24f } }, 0.015f, 0.1f, 0.04f, i_ink);
			AddBevelledPrism(io_mesh, { { -0.07f, -0.24f }, { 0.07f, -0.24f }, { 0.07f, 0.005f }, { -0.07f, 0.005f } }, 0.015f, 0.1f, 0.04f, i_ink);
		}

		void BuildSlotFrame(cMeshBuilder& io_mesh)
		{
			// A rim round a dark well, so that an empty slot still reads as a place to fill
			AddRing(io_mesh, MakeRoundedRectangle(0.0f, 0.0f, 0.94f, 0.94f, 0.14f, 4), MakeRoundedRectangle(0.0f, 0.0f, 0.82f, 0.82f, 0.08f, 4), 0.04f,
				-0.04f, { 118, 134, 170, 255 });
			AddBox(io_mesh, -0.42f, -0.42f, 0.42f, 0.42f, -0.07f, -0.03f, { 36, 44, 64, 255 });
		}

		void BuildMarker(cMeshBuilder& io_mesh)
		{
			// Points down at what it marks; it stands in front of the tiles so a sinking tile never hides it
			AddBevelledPrism(io_mesh, { { 0.0f, 0.04f }, { 0.15f, 0.28f }, { -0.15f, 0.28f } }, 0.02f, 0.16f, 0.08f, { 255, 250, 225, 255 });
		}

		void BuildButton(cMeshBuilder& io_mesh, const bool i_on)
		{
			const sColor body = i_on ? sColor{ 250, 186, 60, 255 } : sColor{ 74, 86, 112, 255 };
			const sColor lamp = i_on ? sColor{ 255, 255, 215, 255 } : sColor{ 40, 46, 62, 255 };
			AddBevelledPrism(io_mesh, MakeRoundedRectangle(0.0f, 0.0f, 1.7f, 0.8f, 0.16f, 5), 0.06f, 0.08f, -0.08f, body);
			// Two lamps in the lower corners light up with the button
			for (const float x : { -0.62f, 0.62f })
			{
				AddBevelledPrism(io_mesh, MakeRegularPolygon(x, -0.22f, 0.07f, 8), 0.015f, 0.11f, 0.06f, lamp);
			}
		}

		// The mode's key in a small dark badge under the mode's name; drawn just in front of the button's face
		bool BuildModeIcon(cMeshBuilder& io_mesh, const char* i_key, const char* i_name, std::string& o_errorMessage)
		{
			// The button stands 0.3 behind the icon; its face is at z = -0.22 here
			AddBevelledPrism(io_mesh, MakeRoundedRectangle(0.0f, -0.22f, 0.26f, 0.25f, 0.06f, 3), 0.015f, -0.17f, -0.24f, darkInk);
			sTextStyle key;
			key.cellWidth = 0.03f;
			key.cellHeight = 0.03f;
			key.zBack = -0.18f;
			key.zFront = -0.15f;
			key.color = { 255, 224, 120, 255 };
			if (!AddText(io_mesh, i_key, 0.0f, -0.22f, eAlign::Center, key, o_errorMessage))
			{
				return false;
			}
			sTextStyle name;
			name.cellWidth = 0.038f;
			name.cellHeight = 0.046f;
			name.zBack = -0.23f;
			name.zFront = -0.17f;
			name.color = paleText;
			name.shadow = true;
			name.shadowColor = darkInk;
			name.shadowOffset = 0.014f;
			name.shadowZ = -0.215f;
			return AddText(io_mesh, i_name, 0.0f, 0.09f, eAlign::Center, name, o_errorMessage);
		}

		// Row labels stand at x = -3.35 and the rows' entries start at x = -2.6, so the text ends at +0.58
		bool BuildRowLabel(cMeshBuilder& io_mesh, const char* i_text, std::string& o_errorMessage)
		{
			sTextStyle style;
			style.cellWidth = 0.045f;
			style.cellHeight = 0.045f;
			style.color = { 196, 208, 232, 255 };
			return AddText(io_mesh, i_text, 0.58f, 0.0f, eAlign::Right, style, o_errorMessage);
		}

		// The legend's two lines, made from the table of keys: "[J K L SPACE] PRESS" for each group of
		// keys (or key of its own), three blanks apart; the first line holds the first half of them
		void MakeLegendLines(std::string& o_first, std::string& o_second)
		{
			std::size_t groupCount = 0;
			for (std::size_t i = 0; i < std::size(ControlKeys); ++i)
			{
				groupCount += IsGroupedWithPrevious(i) ? 0 : 1;
			}
			std::size_t group = 0;
			std::string* line = &o_first;
			for (std::size_t i = 0; i < std::size(ControlKeys); ++i)
			{
				if (IsGroupedWithPrevious(i))
				{
					*line += " ";
				}
				else
				{
					line = (2 * group < groupCount) ? &o_first : &o_second;
					*line += line->empty() ? "[" : "   [";
					++group;
				}
				*line += ControlKeys[i].legendName;
				if ((i + 1 == std::size(ControlKeys)) || !IsGroupedWithPrevious(i + 1))
				{
					*line += "] ";
					*line += ControlKeys[i].legendCaption;
				}
			}
		}

		// The legend stands at (2.6, 4.15): two right-aligned lines that end at x = 5.5, above the mode buttons
		bool BuildLegend(cMeshBuilder& io_mesh, std::string& o_errorMessage)
		{
			sTextStyle style;
			style.cellWidth = 0.032f;
			style.cellHeight = 0.04f;
			style.color = { 176, 188, 212, 255 };
			style.highlightColor = { 255, 214, 102, 255 };
			std::string first, second;
			MakeLegendLines(first, second);
			return AddText(io_mesh, first, 2.9f, 0.46f, eAlign::Right, style, o_errorMessage)
				&& AddText(io_mesh, second, 2.9f, 0.06f, eAlign::Right, style, o_errorMessage);
		}

		// The run-mode sign at (-3.6, 4.2): a plate in the mode's own colour with its name
		bool BuildModeSign(cMeshBuilder& io_mesh, const char* i_text, const sColor& i_plate, std::string& o_errorMessage)
		{
			AddBevelledPrism(io_mesh, MakeRoundedRectangle(0.0f, 0.1f, 1.3f, 0.46f, 0.1f, 4), 0.04f, 0.02f, -0.06f, i_plate);
			sTextStyle style;
			style.cellWidth = 0.045f;
			style.cellHeight = 0.045f;
			style.zBack = 0.0f;
			style.zFront = 0.05f;
			style.color = paleText;
			style.shadow = true;
			style.shadowColor = darkInk;
			style.shadowOffset = 0.014f;
			style.shadowZ = 0.025f;
			return AddText(io_mesh, i_text, 0.0f, 0.1f, eAlign::Center, style, o_errorMessage);
		}
	}

	bool BuildBoardMeshes(std::vector<sNamedMesh>& o_meshes, std::string& o_errorMessage)
	{
		o_meshes.clear();
		const auto add = [&](const char* i_name) -> cMeshBuilder& {
			o_meshes.push_back({ i_name, {} });
			return o_meshes.back().mesh;
		};
		std::string error;
		bool ok = BuildLetterTile(add("slot_light"), { 124, 192, 255, 255 }, "J", { 16, 38, 92, 255 }, error)
			&& BuildLetterTile(add("slot_heavy"), { 240, 108, 52, 255 }, "K", { 56, 14, 4, 255 }, error)
			&& BuildLetterTile(add("slot_dodge"), { 88, 204, 112, 255 }, "L", { 8, 52, 20, 255 }, error);
		if (ok)
		{
			BuildJumpTile(add("slot_jump"), { 250, 214, 64, 255 }, { 74, 52, 0, 255 });
			BuildSlotFrame(add("slot_frame"));
			BuildMarker(add("marker"));
			BuildButton(add("button_off"), false);
			BuildButton(add("button_on"), true);
			ok = BuildModeIcon(add("icon_free"), "1", "FREE", error) && BuildModeIcon(add("icon_attack"), "2", "ATTACK", error)
				&& BuildModeIcon(add("icon_air"), "3", "AIR", error) && BuildRowLabel(add("row_input"), "PRESSED", error)
				&& BuildRowLabel(add("row_output"), "OUTPUT", error) && BuildRowLabel(add("row_buffer"), "BUFFER", error)
				&& BuildLegend(add("legend"), error) && BuildModeSign(add("mode_step"), "STEP", { 52, 112, 214, 255 }, error)
				&& BuildModeSign(add("mode_live"), "LIVE", { 212, 56, 64, 255 }, error);
		}
		if (ok)
		{
			AddTeapot(add("teapot"), 1.2f, 10, { 236, 224, 200, 255 });
		}
		if (!ok)
		{
			o_errorMessage = "The mesh " + o_meshes.back().name + " couldn't be built: " + error;
			return false;
		}
		return true;
	}

	bool WriteBoardMeshes(const std::filesystem::path& i_directory, std::string& o_errorMessage)
	{
		std::vector<sNamedMesh> meshes;
		if (!BuildBoardMeshes(meshes, o_errorMessage))
		{
			return false;
		}
		for (const sNamedMesh& named : meshes)
		{
			std::vector<std::uint8_t> bytes;
			std::string error;
			if (!named.mesh.Serialize(bytes, error))
			{
				o_errorMessage = "The mesh " + named.name + " couldn't be written: " + error;
				return false;
			}
			const std::filesystem::path path = i_directory / (named.name + ".mesh");
			std::ofstream file(path, std::ios::binary | std::ios::trunc);
			file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
			file.close();
			if (!file)
			{
				o_errorMessage = "The mesh file " + path.string() + " couldn't be written";
				return false;
			}
		}
		return true;
	}
}

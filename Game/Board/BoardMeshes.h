#pragma once

#include <cstdint>
#include <iterator>

// Every mesh of the board, in the order it is loaded: its name here and its file's name in
// data/Meshes. The names, the paths and the count all come from this one list.
#define QUELLON_BOARD_MESHES(X) \
	X(SlotLight, "slot_light") \
	X(SlotHeavy, "slot_heavy") \
	X(SlotDodge, "slot_dodge") \
	X(SlotJump, "slot_jump") \
	X(SlotFrame, "slot_frame") \
	X(Marker, "marker") \
	X(ButtonOff, "button_off") \
	X(ButtonOn, "button_on") \
	X(IconFree, "icon_free") \
	X(IconAttack, "icon_attack") \
	X(IconAir, "icon_air") \
	X(RowInput, "row_input") \
	X(RowOutput, "row_output") \
	X(RowBuffer, "row_buffer") \
	X(Legend, "legend") \
	X(ModeStep, "mode_step") \
	X(ModeLive, "mode_live") \
	X(Teapot, "teapot")

namespace quellon
{
	enum class eBoardMesh : std::uint8_t
	{
#define QUELLON_BOARD_MESH_NAME(i_name, i_file) i_name,
		QUELLON_BOARD_MESHES(QUELLON_BOARD_MESH_NAME)
#undef QUELLON_BOARD_MESH_NAME
	};

	// Relative to the working directory, as the log names a file that fails
	inline constexpr const char* BoardMeshPaths[] = {
#define QUELLON_BOARD_MESH_PATH(i_name, i_file) "data/Meshes/" i_file ".mesh",
		QUELLON_BOARD_MESHES(QUELLON_BOARD_MESH_PATH)
#undef QUELLON_BOARD_MESH_PATH
	};

	inline constexpr std::uint32_t BoardMeshCount = static_cast<std::uint32_t>(std::size(BoardMeshPaths));
}

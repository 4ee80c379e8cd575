#pragma once

#include "tools/meshgen/MeshBuilder.h"

#include <string>
#include <string_view>

// Text as geometry: a 5 x 7 block font whose lit cells become boxes
namespace quellon::MeshGen
{
	inline constexpr int glyphColumns = 5;
	inline constexpr int glyphRows = 7;
	// A glyph's advance is its columns plus one empty column
	inline constexpr int glyphAdvance = glyphColumns + 1;

	// Rows from the top, '#' for a lit cell; null for a character the font does not have
	const char* const* FindGlyph(char i_character);

	enum class eAlign
	{
		Left,
		Center,
		Right,
	};

	struct sTextStyle
	{
		float cellWidth = 0.04f;
		float cellHeight = 0.04f;
		float zBack = -0.02f;
		float zFront = 0.02f;
		sColor color;
		// Characters between '[' and ']' take this colour; the brackets are not drawn
		sColor highlightColor;
		// A flat dark copy behind the text, offset down and to the right, for text on bright ground
		bool shadow = false;
		sColor shadowColor;
		float shadowOffset = 0.0f;
		float shadowZ = 0.0f;
	};

	// The drawn width of a line (brackets do not count)
	float MeasureText(std::string_view i_text, const sTextStyle& i_style);

	// One line, vertically centred on i_y; i_x is its left edge, centre or right edge by i_align.
	// False (with the character) when the font lacks a character.
	bool AddText(cMeshBuilder& io_mesh, std::string_view i_text, float i_x, float i_y, eAlign i_align, const sTextStyle& i_style,
		std::string& o_errorMessage);
}

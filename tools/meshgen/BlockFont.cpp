/*
 * Turns a line of text into boxes in a mesh, from a table of glyphs drawn as rows of cells. The
 * text is measured first, because its width decides where the left edge lies for centred and
 * right-aligned lines. Each character's lit cells are then merged into a few rectangles, and each
 * rectangle becomes one box, with a flat shadow quad if the style asks for it. Measuring and
 * drawing must skip the same characters, the brackets, or aligned text would shift.
 */
#include "tools/meshgen/BlockFont.h"

#include "tools/meshgen/Shapes.h"

#include <vector>

namespace quellon::MeshGen
{
	namespace
	{
		// One entry of the font. A new glyph needs all glyphRows strings, each with glyphColumns
		// characters: a missing string would be a null pointer, and a short one would be read past
		// its end.
		struct sGlyph
		{
			char character;
			const char* rows[glyphRows];
		};

		// clang-format off
		const sGlyph glyphs[] =
		{
			{ 'A', { ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
			{ 'B', { "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####." } },
			{ 'C', { ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###." } },
			{ 'D', { "####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####." } },
			{ 'E', { "#####", "#....", "#....", "####.", "#....", "#....", "#####" } },
			{ 'F', { "#####", "#....", "#....", "####.", "#....", "#....", "#...." } },
			{ 'G', { ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####" } },
			{ 'H', { "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
			{ 'I', { ".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###." } },
			{ 'J', { "..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.." } },
			{ 'K', { "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#" } },
			{ 'L', { "#....", "#....", "#....", "#....", "#....", "#....", "#####" } },
			{ 'M', { "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#" } },
			{ 'N', { "#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#" } },
			{ 'O', { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
			{ 'P', { "####.", "#...#", "#...#", "####.", "#....", "#....", "#...." } },
			{ 'Q', { ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#" } },
			{ 'R', { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" } },
			{ 'S', { ".####", "#....", "#....", ".###.", "....#", "....#", "####." } },
			{ 'T', { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." } },
			{ 'U', { "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
			{ 'V', { "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.." } },
			{ 'W', { "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#." } },
			{ 'X', { "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#" } },
			{ 'Y', { "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.." } },
			{ 'Z', { "#####", "....#", "...#.", "..#..", ".#...", "#....", "#####" } },
			{ '0', { ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###." } },
			{ '1', { "..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###." } },
			{ '2', { ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####" } },
			{ '3', { "#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###." } },
			{ '4', { "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#." } },
			{ '5', { "#####", "#....", "####.", "....#", "....#", "#...#", ".###." } },
			{ '6', { "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###." } },
			{ '7', { "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..." } },
			{ '8', { ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###." } },
			{ '9', { ".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.." } },
			{ '-', { ".....", ".....", ".....", "#####", ".....", ".....", "....." } },
			{ '/', { "....#", "....#", "...#.", "..#..", ".#...", "#....", "#...." } },
			{ ':', { ".....", ".##..", ".##..", ".....", ".##..", ".##..", "....." } },
			{ ' ', { ".....", ".....", ".....", ".....", ".....", ".....", "....." } },
		};
		// clang-format on

		struct sCellRectangle
		{
			int left, right;    // columns, right exclusive
			int top, bottom;    // rows from the top, bottom exclusive
		};

		// Lit cells as few rectangles: runs of a row, merged downwards while the next row has the same run
		std::vector<sCellRectangle> MergeCells(const char* const* i_rows)
		{
			// Open rectangles reach down to the row before the current one and can still grow;
			// done ones are final. For 'L', rows 0 to 5 grow one rectangle of column 0, and row 6
			// closes it and opens one of columns 0 to 4, so 11 lit cells become two rectangles.
			std::vector<sCellRectangle> done;
			std::vector<sCellRectangle> open;
			for (int row = 0; row < glyphRows; ++row)
			{
				std::vector<sCellRectangle> runs;
				for (int column = 0; column < glyphColumns;)
				{
					if (i_rows[row][column] != '#')
					{
						++column;
						continue;
					}
					const int start = column;
					while ((column < glyphColumns) && (i_rows[row][column] == '#'))
					{
						++column;
					}
					runs.push_back({ start, column, row, row + 1 });
				}
				for (const sCellRectangle& rectangle : open)
				{
					bool extended = false;
					for (sCellRectangle& run : runs)
					{
						// Both edges must match, as a wider or narrower run would not leave a
						// rectangle. Runs of one row never overlap, so at most one of them fits.
						if ((run.left == rectangle.left) && (run.right == rectangle.right) && (run.top == row))
						{
							// The run takes over the older top and already ends below this row, so
							// it now stands for the whole merged rectangle.
							run.top = rectangle.top;
							extended = true;
							break;
						}
					}
					if (!extended)
					{
						done.push_back(rectangle);
					}
				}
				// Holds both the extended rectangles and those that start in this row.
				open = runs;
			}
			// Rectangles that touch the bottom row were never closed in the loop. A blank glyph
			// leaves both lists empty.
			done.insert(done.end(), open.begin(), open.end());
			return done;
		}
	}

	// The match is exact, so lower-case letters are not found. The rows belong to the constant
	// table and stay valid while the program runs.
	const char* const* FindGlyph(const char i_character)
	{
		for (const sGlyph& glyph : glyphs)
		{
			if (glyph.character == i_character)
			{
				return glyph.rows;
			}
		}
		return nullptr;
	}

	float MeasureText(const std::string_view i_text, const sTextStyle& i_style)
	{
		int characters = 0;
		for (const char character : i_text)
		{
			if ((character != '[') && (character != ']'))
			{
				++characters;
			}
		}
		// The last character has no empty column after it: three characters take 3 * 6 - 1 = 17
		// cells, 0.68 wide at a cell width of 0.04. Without the test for zero, an empty text would
		// measure minus one cell.
		return (characters > 0) ? static_cast<float>(characters * glyphAdvance - 1) * i_style.cellWidth : 0.0f;
	}

	// Works from left to right and stops at the first character without a glyph; the boxes of the
	// characters before it are then already in io_mesh. The error message is written only on
	// failure.
	bool AddText(cMeshBuilder& io_mesh, const std::string_view i_text, const float i_x, const float i_y, const eAlign i_align,
		const sTextStyle& i_style, std::string& o_errorMessage)
	{
		const float width = MeasureText(i_text, i_style);
		float left = i_x;
		if (i_align == eAlign::Center)
		{
			left = i_x - width * 0.5f;
		}
		else if (i_align == eAlign::Right)
		{
			left = i_x - width;
		}
		// Half of the seven rows lies above i_y: 3.5 cells, or 0.14 at a cell height of 0.04.
		const float top = i_y + static_cast<float>(glyphRows) * 0.5f * i_style.cellHeight;

		bool highlighted = false;
		int position = 0;
		for (const char character : i_text)
		{
			if ((character == '[') || (character == ']'))
			{
				// A switch, not a nesting level: in "[A[B]C" the C is back in the normal colour. A
				// bracket left open highlights the rest of the line.
				highlighted = (character == '[');
				continue;
			}
			const char* const* rows = FindGlyph(character);
			if (!rows)
			{
				o_errorMessage = std::string("the font has no glyph for '") + character + "'";
				return false;
			}
			// The position counts drawn characters only, so a bracket leaves no gap.
			const float glyphLeft = left + static_cast<float>(position * glyphAdvance) * i_style.cellWidth;
			for (const sCellRectangle& cells : MergeCells(rows))
			{
				const float x0 = glyphLeft + static_cast<float>(cells.left) * i_style.cellWidth;
				const float x1 = glyphLeft + static_cast<float>(cells.right) * i_style.cellWidth;
				// Rows count downwards while y grows upwards, so the rectangle's bottom row gives
				// the lower edge y0.
				const float y0 = top - static_cast<float>(cells.bottom) * i_style.cellHeight;
				const float y1 = top - static_cast<float>(cells.top) * i_style.cellHeight;
				if (i_style.shadow)
				{
					const float offset = i_style.shadowOffset;
					// The corners run from lower left to lower right, upper right and upper left,
					// the whole quad moved right and down by the offset.
					io_mesh.AddFlatQuad({ x0 + offset, y0 - offset, i_style.shadowZ }, { x1 + offset, y0 - offset, i_style.shadowZ },
						{ x1 + offset, y1 - offset, i_style.shadowZ }, { x0 + offset, y1 - offset, i_style.shadowZ }, i_style.shadowColor);
				}
				AddBox(io_mesh, x0, y0, x1, y1, i_style.zBack, i_style.zFront, highlighted ? i_style.highlightColor : i_style.color);
			}
			// A space adds no boxes but still advances by one glyph here.
			++position;
		}
		return true;
	}
}

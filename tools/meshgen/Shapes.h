#pragma once

#include "tools/meshgen/MeshBuilder.h"

#include <vector>

// Closed solids made of flat-shaded faces, every face counter-clockwise seen from outside
namespace quellon::MeshGen
{
	struct sPoint2
	{
		float x = 0.0f, y = 0.0f;
	};

	// Counter-clockwise seen from +z, starting at the bottom right corner; each corner has
	// i_segments + 1 points. i_radius must be greater than 0.
	std::vector<sPoint2> MakeRoundedRectangle(float i_centerX, float i_centerY, float i_width, float i_height, float i_radius, int i_segments);
	// Counter-clockwise regular polygon
	std::vector<sPoint2> MakeRegularPolygon(float i_centerX, float i_centerY, float i_radius, int i_sides);
	// Moves every edge of a convex counter-clockwise polygon inwards by i_distance
	std::vector<sPoint2> InsetConvexPolygon(const std::vector<sPoint2>& i_outline, float i_distance);

	// A convex outline extruded from i_zBack to i_zFront, its front edge bevelled by i_bevel
	// (0 for none): front face, bevel, side walls and back face
	void AddBevelledPrism(cMeshBuilder& io_mesh, const std::vector<sPoint2>& i_outline, float i_bevel, float i_zFront, float i_zBack,
		const sColor& i_color);
	// An axis-aligned box
	void AddBox(cMeshBuilder& io_mesh, float i_left, float i_bottom, float i_right, float i_top, float i_zBack, float i_zFront, const sColor& i_color);
	// A frame between two convex outlines with the same number of points (the inner one inside
	// the outer one): front, outer wall, inner wall, back
	void AddRing(cMeshBuilder& io_mesh, const std::vector<sPoint2>& i_outer, const std::vector<sPoint2>& i_inner, float i_zFront, float i_zBack,
		const sColor& i_color);
}

/*
 * Makes 2D outlines and extrudes them along z into flat-shaded solids, with the front at the
 * greater z. Outlines run counter-clockwise, and the rest depends on it: the inset moves inward
 * and the faces' normals point outward only for that order. Points flow from an outline function
 * through AddBevelledPrism or AddRing into cMeshBuilder, which shades each face by its winding.
 */
#include "tools/meshgen/Shapes.h"

namespace quellon::MeshGen
{
	namespace
	{
		sVector At(const sPoint2& i_point, const float i_z)
		{
			return { i_point.x, i_point.y, i_z };
		}
	}

	std::vector<sPoint2> MakeRoundedRectangle(const float i_centerX, const float i_centerY, const float i_width, const float i_height,
		const float i_radius, const int i_segments)
	{
		// The arc centres lie one radius inside the edges: a width of 0.8 with a radius of 0.14
		// gives 0.26. The radius must not exceed half the shorter side, or the centres change
		// sides and the outline crosses itself.
		const float halfWidth = i_width * 0.5f - i_radius;
		const float halfHeight = i_height * 0.5f - i_radius;
		const sPoint2 cornerCenters[4] = { { i_centerX + halfWidth, i_centerY - halfHeight }, { i_centerX + halfWidth, i_centerY + halfHeight },
			{ i_centerX - halfWidth, i_centerY + halfHeight }, { i_centerX - halfWidth, i_centerY - halfHeight } };
		std::vector<sPoint2> points;
		for (int corner = 0; corner < 4; ++corner)
		{
			// Both ends of an arc are included, so 4 segments give 20 points, and the straight
			// sides arise between one arc's last point and the next one's first.
			for (int step = 0; step <= i_segments; ++step)
			{
				// Corner 0, at the lower right, sweeps from -90 to 0 degrees and each later one a
				// quarter turn further. i_segments must be at least 1, as it is the divisor.
				const double angle = (corner - 1 + static_cast<double>(step) / i_segments) * (Pi * 0.5);
				points.push_back({ cornerCenters[corner].x + i_radius * static_cast<float>(Cos(angle)),
					cornerCenters[corner].y + i_radius * static_cast<float>(Sin(angle)) });
			}
		}
		return points;
	}

	std::vector<sPoint2> MakeRegularPolygon(const float i_centerX, const float i_centerY, const float i_radius, const int i_sides)
	{
		std::vector<sPoint2> points;
		for (int side = 0; side < i_sides; ++side)
		{
			// The half step puts an edge, not a corner, across angle 0: eight sides start at 22.5
			// degrees and stand flat on the bottom.
			const double angle = (side + 0.5) * 2.0 * Pi / i_sides;
			points.push_back({ i_centerX + i_radius * static_cast<float>(Cos(angle)), i_centerY + i_radius * static_cast<float>(Sin(angle)) });
		}
		return points;
	}

	std::vector<sPoint2> InsetConvexPolygon(const std::vector<sPoint2>& i_outline, const float i_distance)
	{
		const std::size_t count = i_outline.size();
		std::vector<sPoint2> inset;
		inset.reserve(count);
		for (std::size_t i = 0; i < count; ++i)
		{
			// Adding count before subtracting keeps the unsigned index from wrapping below zero at
			// the first point.
			const sPoint2& previous = i_outline[(i + count - 1) % count];
			const sPoint2& current = i_outline[i];
			const sPoint2& next = i_outline[(i + 1) % count];
			// Inward (left) normals of the two edges that meet here
			const sVector edgeIn = Normalize({ current.x - previous.x, current.y - previous.y, 0.0f });
			const sVector edgeOut = Normalize({ next.x - current.x, next.y - current.y, 0.0f });
			const sVector normalIn{ -edgeIn.y, edgeIn.x, 0.0f };
			const sVector normalOut{ -edgeOut.y, edgeOut.x, 0.0f };
			// The point that lies i_distance from both edge lines
			const float scale = i_distance / (1.0f + Dot(normalIn, normalOut));
			// At a square corner the normals (1,0) and (0,1) have a dot product of 0, so a
			// distance of 0.06 moves the point by (0.06, 0.06). On a straight run the dot product
			// is 1 and the halved scale makes up for the doubled normal. Nothing limits the
			// distance, so it must stay small against the shape.
			inset.push_back({ current.x + (normalIn.x + normalOut.x) * scale, current.y + (normalIn.y + normalOut.y) * scale });
		}
		return inset;
	}

	void AddBevelledPrism(cMeshBuilder& io_mesh, const std::vector<sPoint2>& i_outline, const float i_bevel, const float i_zFront,
		const float i_zBack, const sColor& i_color)
	{
		const std::size_t count = i_outline.size();
		const std::vector<sPoint2> face = (i_bevel > 0.0f) ? InsetConvexPolygon(i_outline, i_bevel) : i_outline;
		// The side walls end here and the bevel slopes on to the front at 45 degrees. i_zBack must
		// lie below this height, or the walls turn inside out. Without a bevel it equals i_zFront.
		const float zShoulder = i_zFront - i_bevel;

		std::vector<sVector> front;
		for (const sPoint2& point : face)
		{
			front.push_back(At(point, i_zFront));
		}
		io_mesh.AddFlatPolygon(front, i_color);
		for (std::size_t i = 0; i < count; ++i)
		{
			const std::size_t j = (i + 1) % count;
			if (i_bevel > 0.0f)
			{
				io_mesh.AddFlatQuad(At(i_outline[i], zShoulder), At(i_outline[j], zShoulder), At(face[j], i_zFront), At(face[i], i_zFront), i_color);
			}
			io_mesh.AddFlatQuad(At(i_outline[i], i_zBack), At(i_outline[j], i_zBack), At(i_outline[j], zShoulder), At(i_outline[i], zShoulder), i_color);
		}
		std::vector<sVector> back;
		// Walking the outline backwards makes the back face look towards -z. The index is used one
		// lower because an unsigned counter can't go below zero to end the loop.
		for (std::size_t i = count; i > 0; --i)
		{
			back.push_back(At(i_outline[i - 1], i_zBack));
		}
		io_mesh.AddFlatPolygon(back, i_color);
	}

	// Left must be less than right and bottom less than top to keep the corners counter-clockwise.
	// The back depth comes before the front one here, the reverse of AddBevelledPrism.
	void AddBox(cMeshBuilder& io_mesh, const float i_left, const float i_bottom, const float i_right, const float i_top, const float i_zBack,
		const float i_zFront, const sColor& i_color)
	{
		AddBevelledPrism(io_mesh, { { i_left, i_bottom }, { i_right, i_bottom }, { i_right, i_top }, { i_left, i_top } }, 0.0f, i_zFront, i_zBack,
			i_color);
	}

	void AddRing(cMeshBuilder& io_mesh, const std::vector<sPoint2>& i_outer, const std::vector<sPoint2>& i_inner, const float i_zFront,
		const float i_zBack, const sColor& i_color)
	{
		// The outlines are joined point by point, so both need the same count and the same
		// starting corner, as two rounded rectangles with equal segments have.
		const std::size_t count = i_outer.size();
		for (std::size_t i = 0; i < count; ++i)
		{
			const std::size_t j = (i + 1) % count;
			io_mesh.AddFlatQuad(At(i_outer[i], i_zFront), At(i_outer[j], i_zFront), At(i_inner[j], i_zFront), At(i_inner[i], i_zFront), i_color);
			io_mesh.AddFlatQuad(At(i_outer[i], i_zBack), At(i_outer[j], i_zBack), At(i_outer[j], i_zFront), At(i_outer[i], i_zFront), i_color);
			// Runs from j to i, against the outer wall, so that this wall faces the hole.
			io_mesh.AddFlatQuad(At(i_inner[j], i_zBack), At(i_inner[i], i_zBack), At(i_inner[i], i_zFront), At(i_inner[j], i_zFront), i_color);
			io_mesh.AddFlatQuad(At(i_inner[i], i_zBack), At(i_inner[j], i_zBack), At(i_outer[j], i_zBack), At(i_outer[i], i_zBack), i_color);
		}
	}
}

#include "tools/meshgen/Teapot.h"

#include "tools/meshgen/TeapotPatches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace quellon::MeshGen
{
	namespace
	{
		struct sTriangle
		{
			sVector a, b, c;
		};

		struct sPatchGrid
		{
			// (gridSize + 1)^2 points and derivative normals, row by row in u
			std::vector<sVector> positions;
			std::vector<sVector> normals;
			// Triangles as grid point numbers, without the ones that collapse at a pole
			std::vector<std::array<std::uint32_t, 3>> triangles;
			bool flipped = false;
		};

		void Bernstein(const float i_t, float o_basis[4], float o_derivative[4])
		{
			const float s = 1.0f - i_t;
			o_basis[0] = s * s * s;
			o_basis[1] = 3.0f * i_t * s * s;
			o_basis[2] = 3.0f * i_t * i_t * s;
			o_basis[3] = i_t * i_t * i_t;
			o_derivative[0] = -3.0f * s * s;
			o_derivative[1] = 3.0f * s * s - 6.0f * i_t * s;
			o_derivative[2] = 6.0f * i_t * s - 3.0f * i_t * i_t;
			o_derivative[3] = 3.0f * i_t * i_t;
		}

		// Position and the derivatives' cross product of a patch whose control points are already placed
		void EvaluatePatch(const sVector i_points[16], const float i_u, const float i_v, sVector& o_position, sVector& o_normal)
		{
			float bu[4], du[4], bv[4], dv[4];
			Bernstein(i_u, bu, du);
			Bernstein(i_v, bv, dv);
			sVector position, tangentU, tangentV;
			for (int row = 0; row < 4; ++row)
			{
				for (int column = 0; column < 4; ++column)
				{
					const sVector& point = i_points[row * 4 + column];
					position = position + point * (bu[row] * bv[column]);
					tangentU = tangentU + point * (du[row] * bv[column]);
					tangentV = tangentV + point * (bu[row] * dv[column]);
				}
			}
			o_position = position;
			o_normal = Cross(tangentU, tangentV);
		}

		// Moller-Trumbore; the distance along the ray, or a negative number when it misses
		float IntersectRay(const sVector& i_origin, const sVector& i_direction, const sTriangle& i_triangle)
		{
			const sVector edge1 = i_triangle.b - i_triangle.a;
			const sVector edge2 = i_triangle.c - i_triangle.a;
			const sVector p = Cross(i_direction, edge2);
			const float determinant = Dot(edge1, p);
			if (std::fabs(determinant) < 1e-12f)
			{
				return -1.0f;
			}
			const float inverse = 1.0f / determinant;
			const sVector t = i_origin - i_triangle.a;
			const float u = Dot(t, p) * inverse;
			if ((u < 0.0f) || (u > 1.0f))
			{
				return -1.0f;
			}
			const sVector q = Cross(t, edge1);
			const float v = Dot(i_direction, q) * inverse;
			if ((v < 0.0f) || (u + v > 1.0f))
			{
				return -1.0f;
			}
			return Dot(edge2, q) * inverse;
		}
	}

	void AddTeapot(cMeshBuilder& io_mesh, const float i_width, const int i_gridSize, const sColor& i_color)
	{
		// The data has z up; turn it to y up, then a little towards the viewer (the spout comes
		// forward) and tip the top towards the camera, which looks from slightly above
		const double yaw = -25.0 * Pi / 180.0;
		const double pitch = 12.0 * Pi / 180.0;
		const float cosYaw = static_cast<float>(Cos(yaw)), sinYaw = static_cast<float>(Sin(yaw));
		const float cosPitch = static_cast<float>(Cos(pitch)), sinPitch = static_cast<float>(Sin(pitch));
		const auto place = [&](const float i_data[3]) {
			const sVector upright{ i_data[0], i_data[2], -i_data[1] };
			const sVector turned{ upright.x * cosYaw + upright.z * sinYaw, upright.y, -upright.x * sinYaw + upright.z * cosYaw };
			return sVector{ turned.x, turned.y * cosPitch - turned.z * sinPitch, turned.y * sinPitch + turned.z * cosPitch };
		};

		float minimumX = std::numeric_limits<float>::max(), maximumX = -minimumX, minimumY = minimumX;
		std::vector<std::array<sVector, 16>> patchPoints(teapotPatchCount);
		for (std::size_t patch = 0; patch < teapotPatchCount; ++patch)
		{
			for (std::size_t k = 0; k < 16; ++k)
			{
				patchPoints[patch][k] = place(teapotControlPoints[teapotPatches[patch][k]]);
			}
		}

		const int gridSize = i_gridSize;
		const int side = gridSize + 1;
		std::vector<sPatchGrid> grids(teapotPatchCount);
		for (std::size_t patch = 0; patch < teapotPatchCount; ++patch)
		{
			sPatchGrid& grid = grids[patch];
			for (int i = 0; i <= gridSize; ++i)
			{
				for (int j = 0; j <= gridSize; ++j)
				{
					const float u = static_cast<float>(i) / static_cast<float>(gridSize);
					const float v = static_cast<float>(j) / static_cast<float>(gridSize);
					sVector position, normal;
					EvaluatePatch(patchPoints[patch].data(), u, v, position, normal);
					if (Length(normal) < 1e-6f)
					{
						// A pole, where a whole edge of the patch is one point: take the normal just beside it
						sVector unused;
						EvaluatePatch(patchPoints[patch].data(), std::clamp(u, 1e-3f, 1.0f - 1e-3f), std::clamp(v, 1e-3f, 1.0f - 1e-3f), unused, normal);
					}
					grid.positions.push_back(position);
					grid.normals.push_back(Normalize(normal));
					minimumX = std::min(minimumX, position.x);
					maximumX = std::max(maximumX, position.x);
					minimumY = std::min(minimumY, position.y);
				}
			}
			for (int i = 0; i < gridSize; ++i)
			{
				for (int j = 0; j < gridSize; ++j)
				{
					const std::uint32_t p00 = static_cast<std::uint32_t>(i * side + j);
					const std::uint32_t p10 = p00 + static_cast<std::uint32_t>(side);
					const std::uint32_t p11 = p10 + 1;
					const std::uint32_t p01 = p00 + 1;
					for (const std::array<std::uint32_t, 3>& triangle : { std::array<std::uint32_t, 3>{ p00, p10, p11 }, std::array<std::uint32_t, 3>{ p00, p11, p01 } })
					{
						const sVector& a = grid.positions[triangle[0]];
						const sVector area = Cross(grid.positions[triangle[1]] - a, grid.positions[triangle[2]] - a);
						// At a pole the points of an edge differ only by rounding, so tiny slivers count as none
						if (Length(area) > 1e-5f)
						{
							grid.triangles.push_back(triangle);
						}
					}
				}
			}
		}

		// The patches do not all run the same way round. A ray along a triangle's normal that
		// crosses the surface an odd number of times starts out inwards; each patch follows the
		// vote of its triangles.
		std::vector<sTriangle> all;
		for (const sPatchGrid& grid : grids)
		{
			for (const auto& triangle : grid.triangles)
			{
				all.push_back({ grid.positions[triangle[0]], grid.positions[triangle[1]], grid.positions[triangle[2]] });
			}
		}
		for (sPatchGrid& grid : grids)
		{
			int inwards = 0, outwards = 0;
			// A dozen triangles spread over the patch are enough votes
			const std::size_t stride = std::max<std::size_t>(1, grid.triangles.size() / 12);
			for (std::size_t t = 0; t < grid.triangles.size(); t += stride)
			{
				const auto& triangle = grid.triangles[t];
				const sVector& a = grid.positions[triangle[0]];
				const sVector& b = grid.positions[triangle[1]];
				const sVector& c = grid.positions[triangle[2]];
				const sVector normal = Normalize(Cross(b - a, c - a));
				const sVector center = (a + b + c) * (1.0f / 3.0f);
				const sVector origin = center + normal * 1e-4f;
				int crossings = 0;
				for (const sTriangle& other : all)
				{
					if (IntersectRay(origin, normal, other) > 0.0f)
					{
						++crossings;
					}
				}
				((crossings % 2) ? inwards : outwards) += 1;
			}
			grid.flipped = inwards > outwards;
		}

		const float scale = i_width / (maximumX - minimumX);
		for (const sPatchGrid& grid : grids)
		{
			// Only the grid points that a triangle uses become vertices: a pole keeps one of its copies
			std::vector<std::uint32_t> vertexOf(grid.positions.size(), 0xFFFFFFFFu);
			const auto vertex = [&](const std::uint32_t i_point) {
				if (vertexOf[i_point] == 0xFFFFFFFFu)
				{
					const sVector& position = grid.positions[i_point];
					const sVector normal = grid.flipped ? grid.normals[i_point] * -1.0f : grid.normals[i_point];
					vertexOf[i_point] =
						io_mesh.AddVertex({ position.x * scale, (position.y - minimumY) * scale, position.z * scale }, Shade(i_color, normal, 0.55f));
				}
				return vertexOf[i_point];
			};
			for (const auto& triangle : grid.triangles)
			{
				const std::uint32_t a = vertex(triangle[0]);
				const std::uint32_t b = vertex(grid.flipped ? triangle[2] : triangle[1]);
				const std::uint32_t c = vertex(grid.flipped ? triangle[1] : triangle[2]);
				io_mesh.AddTriangle(a, b, c);
			}
		}
	}
}

/*
 * Turns a list of loose triangles into indexed meshes whose vertex and index counts each fit in 16
 * bits. MakeMeshes drives it in a fixed order: axes, scale and winding, then triangles without
 * area dropped, then centring and fitting, then light, and last the merging of equal corners into
 * vertices. Light has to come before merging because a vertex is identified by its position and
 * its final colour together. BakeLight groups corners by position to smooth normals, and
 * cPartBuilder does the merging, first for the whole model and then, if that is too big and
 * splitting is allowed, part by part.
 */
#include "tools/meshgen/ModelGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace quellon::MeshGen
{
	namespace
	{
		// The file's counts are 16-bit
		constexpr std::size_t MaximumCount = 0xFFFF;
		// Faces that meet at a sharper angle keep an edge between them; the gentler ones share their
		// corners' normals and so look round
		const float s_smoothCosine = static_cast<float>(Cos(50.0 * Pi / 180.0));
		// Beyond this many normals meeting at one point (a fan's centre) each face keeps its own
		constexpr std::size_t MaximumClusters = 16;

		std::string Describe(const float i_value)
		{
			char text[32];
			std::snprintf(text, sizeof(text), "%g", i_value);
			return text;
		}
		std::string Describe(const sVector& i_position)
		{
			char text[96];
			std::snprintf(text, sizeof(text), "(%g, %g, %g)", i_position.x, i_position.y, i_position.z);
			return text;
		}
		bool IsFinite(const sVector& i_vector)
		{
			return std::isfinite(i_vector.x) && std::isfinite(i_vector.y) && std::isfinite(i_vector.z);
		}

		// A triangle whose corners lie (to a float's precision) on one line or point has no area,
		// no normal and draws nothing
		bool HasArea(const sModelTriangle& i_triangle)
		{
			// The cross product's length is both side lengths times the sine of the angle between
			// them, so the test asks for a sine above one millionth whatever the model's size.
			// Sides 2 and 3 at a right angle give 6 against 0.000006. Two equal corners give 0
			// against 0, which the strict comparison rejects.
			const sVector first = i_triangle.corners[1] - i_triangle.corners[0], second = i_triangle.corners[2] - i_triangle.corners[0];
			const double cross = Length(Cross(first, second));
			return cross > 1e-6 * static_cast<double>(Length(first)) * static_cast<double>(Length(second));
		}

		using tPositionKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
		// Compares positions by their exact bits, with no tolerance. 0 and -0 therefore give
		// different keys, which is why MakeMeshes adds zero to every corner before any key is
		// made.
		tPositionKey MakePositionKey(const sVector& i_position)
		{
			std::uint32_t bits[3];
			std::memcpy(&bits[0], &i_position.x, 4);
			std::memcpy(&bits[1], &i_position.y, 4);
			std::memcpy(&bits[2], &i_position.z, 4);
			return { bits[0], bits[1], bits[2] };
		}
		struct sPositionHash
		{
			std::size_t operator()(const tPositionKey& i_key) const
			{
				const auto [x, y, z] = i_key;
				// A collision costs only time, since the map still compares the whole key.
				return (std::size_t{ x } * 73856093u) ^ (std::size_t{ y } * 19349663u) ^ (std::size_t{ z } * 83492791u);
			}
		};

		// Each corner's colour lit by the normal of its face, or by the smoothed normal of the faces
		// that meet there at a gentle angle. Corners across a hard edge get different colours and so
		// stay different vertices.
		void BakeLight(std::vector<sModelTriangle>& io_triangles, const sVector& i_toLight)
		{
			std::vector<sVector> faceNormals(io_triangles.size()), unitNormals(io_triangles.size());
			// The corners (triangle * 3 + corner) at each point
			std::unordered_map<tPositionKey, std::vector<std::uint32_t>, sPositionHash> cornersAt;
			for (std::size_t index = 0; index < io_triangles.size(); ++index)
			{
				const sModelTriangle& triangle = io_triangles[index];
				// Its length is twice the area, so that big faces weigh more
				faceNormals[index] = Cross(triangle.corners[1] - triangle.corners[0], triangle.corners[2] - triangle.corners[0]);
				unitNormals[index] = Normalize(faceNormals[index]);
				for (std::uint32_t corner = 0; corner < 3; ++corner)
				{
					cornersAt[MakePositionKey(triangle.corners[corner])].push_back(static_cast<std::uint32_t>(index * 3 + corner));
				}
			}
			std::vector<sVector> cornerNormals(io_triangles.size() * 3);
			struct sCluster
			{
				sVector seed, sum;
			};
			std::vector<sCluster> clusters;
			std::vector<std::size_t> clusterOf;
			for (const auto& [position, corners] : cornersAt)
			{
				// Both vectors are reused from point to point to save allocations. MaximumClusters
				// marks a corner without a cluster: no valid index reaches it, so it fails the
				// size test in the second loop.
				clusters.clear();
				clusterOf.assign(corners.size(), MaximumClusters);
				for (std::size_t entry = 0; entry < corners.size(); ++entry)
				{
					const std::size_t face = corners[entry] / 3;
					// A face joins the first cluster whose seed lies within 50 degrees of it. The
					// seed stays the first face's normal and doesn't drift with the sum, so a long
					// run of gentle bends can't pull in a face far from the seed. At a cube's
					// corner the dot products are 0, below the cosine of about 0.64, and the three
					// faces stay apart.
					const auto cluster = std::find_if(clusters.begin(), clusters.end(),
						[&](const sCluster& i_cluster) { return Dot(i_cluster.seed, unitNormals[face]) >= s_smoothCosine; });
					if (cluster != clusters.end())
					{
						cluster->sum = cluster->sum + faceNormals[face];
						clusterOf[entry] = static_cast<std::size_t>(cluster - clusters.begin());
					}
					else if (clusters.size() < MaximumClusters)
					{
						clusterOf[entry] = clusters.size();
						clusters.push_back({ unitNormals[face], faceNormals[face] });
					}
				}
				// A second pass, because a cluster's sum is complete only once every corner at the
				// point has been seen.
				for (std::size_t entry = 0; entry < corners.size(); ++entry)
				{
					cornerNormals[corners[entry]] = (clusterOf[entry] < clusters.size()) ? clusters[clusterOf[entry]].sum : faceNormals[corners[entry] / 3];
				}
			}
			for (std::size_t index = 0; index < io_triangles.size(); ++index)
			{
				for (std::size_t corner = 0; corner < 3; ++corner)
				{
					sColor& colour = io_triangles[index].colours[corner];
					// The normal passed here is an area-weighted sum and not of unit length.
					colour = Shade(colour, cornerNormals[index * 3 + corner], 0.0f, i_toLight);
				}
			}
		}

		// Identical corners (position and colour) become one vertex
		using tVertexKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
		tVertexKey MakeKey(const sVector& i_position, const sColor& i_colour)
		{
			const auto [x, y, z] = MakePositionKey(i_position);
			// Red 255, green 128, blue 0 and alpha 255 pack to 0xFF8000FF, so colours that differ
			// in any channel, alpha included, keep their vertices apart.
			const std::uint32_t colour = (std::uint32_t{ i_colour.r } << 24) | (std::uint32_t{ i_colour.g } << 16) | (std::uint32_t{ i_colour.b } << 8) | i_colour.a;
			return { x, y, z, colour };
		}

		// Collects triangles into one mesh. m_known maps each corner's key to its index in m_mesh
		// and has one entry per vertex, so the two must be filled and emptied together.
		class cPartBuilder
		{
		public:
			// The vertices that the triangle would add
			std::size_t CountNew(const sModelTriangle& i_triangle) const
			{
				std::size_t count = 0;
				for (std::size_t corner = 0; corner < 3; ++corner)
				{
					const tVertexKey key = MakeKey(i_triangle.corners[corner], i_triangle.colours[corner]);
					// A new corner that occurs twice within the triangle counts once, as Add would
					// store it once. The two must agree for the limit check in MakeMeshes to be
					// exact.
					const bool isRepeated = ((corner > 0) && (key == MakeKey(i_triangle.corners[0], i_triangle.colours[0])))
						|| ((corner > 1) && (key == MakeKey(i_triangle.corners[1], i_triangle.colours[1])));
					count += (!isRepeated && !m_known.contains(key)) ? 1 : 0;
				}
				return count;
			}
			void Add(const sModelTriangle& i_triangle)
			{
				std::uint32_t indices[3];
				for (std::size_t corner = 0; corner < 3; ++corner)
				{
					// The vertex count before the addition is the index the new vertex will get.
					// For a known key emplace changes nothing and returns the existing entry, so
					// entry->second is right in both cases.
					const auto [entry, isNew] = m_known.emplace(MakeKey(i_triangle.corners[corner], i_triangle.colours[corner]),
						static_cast<std::uint32_t>(m_mesh.GetVertices().size()));
					if (isNew)
					{
						m_mesh.AddVertex(i_triangle.corners[corner], i_triangle.colours[corner]);
					}
					indices[corner] = entry->second;
				}
				m_mesh.AddTriangle(indices[0], indices[1], indices[2]);
			}
			std::size_t GetVertexCount() const { return m_mesh.GetVertices().size(); }
			std::size_t GetIndexCount() const { return m_mesh.GetIndices().size(); }
			bool IsEmpty() const { return m_mesh.GetIndices().empty(); }
			cMeshBuilder Take()
			{
				// Without this the next part would refer to vertices that went out with the
				// previous mesh.
				m_known.clear();
				cMeshBuilder mesh = std::move(m_mesh);
				m_mesh = {};
				return mesh;
			}

		private:
			cMeshBuilder m_mesh;
			std::map<tVertexKey, std::uint32_t> m_known;
		};
	}

	std::uint8_t ToByte(const float i_value)
	{
		// Also NaN becomes 0
		const float clamped = (i_value > 0.0f) ? std::min(i_value, 1.0f) : 0.0f;
		// Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128.
		return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
	}

	float LinearToSrgb(const float i_value)
	{
		// Written as a negated comparison so that NaN takes this branch too and ends as 0. Above
		// the threshold the power curve applies: 0.5 becomes about 0.735, and values over 1 are
		// capped at 1.
		if (!(i_value > 0.0031308f))
		{
			return (i_value > 0.0f) ? i_value * 12.92f : 0.0f;
		}
		return std::min(1.0f, static_cast<float>(1.055 * Pow(i_value, 1.0 / 2.4) - 0.055));
	}

	bool MakeMeshes(std::vector<sModelTriangle> i_triangles, const sGeometryOptions& i_options, sGeometryResult& o_result, std::string& o_errorMessage)
	{
		o_result = {};
		const std::size_t readCount = i_triangles.size();
		// A negative scale is a point reflection, which turns the winding as any mirror does
		const bool isTurned = i_options.isWindingFlipped != (i_options.scale < 0.0f);
		for (sModelTriangle& triangle : i_triangles)
		{
			for (sVector& corner : triangle.corners)
			{
				// Kept so that the message shows the position as it was read, before turning and
				// scaling.
				const sVector read = corner;
				// A rotation and not a mirror, so the winding stays as it is: (1, 2, 3) becomes
				// (1, 3, -2).
				corner = i_options.isZUp ? sVector{ corner.x, corner.z, -corner.y } : corner;
				corner = corner * i_options.scale;
				if (!IsFinite(corner))
				{
					o_errorMessage = "the position " + Describe(read) + " is beyond a float's range when scaled by " + Describe(i_options.scale);
					return false;
				}
			}
			if (isTurned)
			{
				// Swapping two corners reverses the winding, and their colours must move with
				// them. A flip asked for together with a negative scale cancels out, and nothing
				// is swapped.
				std::swap(triangle.corners[1], triangle.corners[2]);
				std::swap(triangle.colours[1], triangle.colours[2]);
			}
		}
		// Done before the bounds are measured, so that a stray triangle without area can't shift
		// the centre or shrink the fitted model.
		std::erase_if(i_triangles, [](const sModelTriangle& i_triangle) { return !HasArea(i_triangle); });

		if (!i_triangles.empty() && (i_options.isCentred || i_options.fitSize))
		{
			sVector minimum = i_triangles.front().corners[0], maximum = minimum;
			for (const sModelTriangle& triangle : i_triangles)
			{
				for (const sVector& corner : triangle.corners)
				{
					minimum = { std::min(minimum.x, corner.x), std::min(minimum.y, corner.y), std::min(minimum.z, corner.z) };
					maximum = { std::max(maximum.x, corner.x), std::max(maximum.y, corner.y), std::max(maximum.z, corner.z) };
				}
			}
			// In double: the extent of a model that spans most of a float's range is beyond it
			const double extents[3] = { double{ maximum.x } - minimum.x, double{ maximum.y } - minimum.y, double{ maximum.z } - minimum.z };
			// Without centring this stays 0, so fitting scales the model about the origin and not
			// about its own middle.
			const double centre[3] = { i_options.isCentred ? (double{ maximum.x } + minimum.x) / 2.0 : 0.0,
				i_options.isCentred ? (double{ maximum.y } + minimum.y) / 2.0 : 0.0, i_options.isCentred ? (double{ maximum.z } + minimum.z) / 2.0 : 0.0 };
			const double largest = std::max({ extents[0], extents[1], extents[2] });
			// One factor for all axes keeps the proportions.
			const double factor = (i_options.fitSize && (largest > 0.0)) ? *i_options.fitSize / largest : 1.0;
			for (sModelTriangle& triangle : i_triangles)
			{
				for (sVector& corner : triangle.corners)
				{
					// With an x range of 2 to 10, centred and fitted to 4, the centre is 6 and the
					// factor 0.5, so the ends land at -2 and 2.
					corner = { static_cast<float>((corner.x - centre[0]) * factor), static_cast<float>((corner.y - centre[1]) * factor),
						static_cast<float>((corner.z - centre[2]) * factor) };
				}
			}
			// Rounding may have closed a sliver
			std::erase_if(i_triangles, [](const sModelTriangle& i_triangle) { return !HasArea(i_triangle); });
		}
		for (sModelTriangle& triangle : i_triangles)
		{
			for (sVector& corner : triangle.corners)
			{
				// + 0 makes -0 (of a turned axis) 0, so that equal corners are one vertex
				corner = corner + sVector{ 0.0f, 0.0f, 0.0f };
			}
		}
		// Covers both removals above, and is set before the early return so that a failed call
		// reports it too.
		o_result.droppedCount = readCount - i_triangles.size();
		if (i_triangles.empty())
		{
			o_errorMessage = "none of the model's " + std::to_string(readCount) + " triangles has an area (after the transforms, each one's corners lie on a line or a point)";
			return false;
		}
		if (i_options.toLight)
		{
			BakeLight(i_triangles, *i_options.toLight);
		}

		// The whole first: a model that fits is one mesh
		cPartBuilder whole;
		for (const sModelTriangle& triangle : i_triangles)
		{
			whole.Add(triangle);
		}
		o_result.vertexCount = whole.GetVertexCount();
		o_result.triangleCount = i_triangles.size();
		// 65535 indices are exactly 21845 triangles, so that many still fit and one more doesn't.
		const bool fits = (whole.GetVertexCount() <= MaximumCount) && (whole.GetIndexCount() <= MaximumCount);
		if (fits)
		{
			o_result.parts.push_back(whole.Take());
		}
		else if (!i_options.isSplit)
		{
			// When both limits are exceeded, the vertex count is the one reported.
			if (whole.GetVertexCount() > MaximumCount)
			{
				o_errorMessage = "the model has " + std::to_string(whole.GetVertexCount())
					+ " vertices, but a mesh file's 16-bit indices address at most 65535: import it with --split to write it as several mesh files, "
					  "or split it into parts in the modelling program (or reduce the model)";
			}
			else
			{
				o_errorMessage = "the model has " + std::to_string(i_triangles.size()) + " triangles (" + std::to_string(whole.GetIndexCount())
					+ " indices), but a mesh file holds at most 65535 indices (21845 triangles): import it with --split to write it as several "
					  "mesh files, or split it into parts in the modelling program (or reduce the model)";
			}
			return false;
		}
		else
		{
			// Discards the oversized mesh and its map before the parts are built.
			whole.Take();
			// In the model's order, which keeps neighbours together in most files
			cPartBuilder part;
			// Counted anew, because a vertex used by several parts is stored, and counted, once in
			// each.
			o_result.vertexCount = 0;
			for (const sModelTriangle& triangle : i_triangles)
			{
				// Checked before adding, so a triangle is never divided between parts. An empty
				// part has room for any triangle, so no empty part is pushed here, and the one
				// left after the loop holds at least the last triangle.
				if ((part.GetVertexCount() + part.CountNew(triangle) > MaximumCount) || (part.GetIndexCount() + 3 > MaximumCount))
				{
					o_result.vertexCount += part.GetVertexCount();
					o_result.parts.push_back(part.Take());
				}
				part.Add(triangle);
			}
			o_result.vertexCount += part.GetVertexCount();
			o_result.parts.push_back(part.Take());
		}

		// Measured again from the final corners, since the earlier bounds predate centring and
		// fitting and exist only when one of those was asked for.
		o_result.minimum = o_result.maximum = i_triangles.front().corners[0];
		for (const sModelTriangle& triangle : i_triangles)
		{
			for (const sVector& corner : triangle.corners)
			{
				o_result.minimum = { std::min(o_result.minimum.x, corner.x), std::min(o_result.minimum.y, corner.y), std::min(o_result.minimum.z, corner.z) };
				o_result.maximum = { std::max(o_result.maximum.x, corner.x), std::max(o_result.maximum.y, corner.y), std::max(o_result.maximum.z, corner.z) };
			}
		}
		return true;
	}
}

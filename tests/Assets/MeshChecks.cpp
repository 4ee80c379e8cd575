/*
 * Turns the bytes of a mesh file into vertices and indices, then measures the result: its extent,
 * thin triangles, enclosed volume and how its edges pair up. The measuring functions take any
 * sMeshFile, leave it unchanged and share no state. Those that walk triangles need each index to
 * be below the vertex count, which ParseMesh leaves to its caller. Both edge checks build on one
 * map of directed edges.
 */
#include "MeshChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace quellon::Tests
{
	namespace
	{
		using tPoint = std::array<std::int64_t, 3>;
		using tEdge = std::pair<tPoint, tPoint>;

		// Positions on a fine grid, so that equal points computed in different faces meet
		tPoint Quantize(const sMeshVertex& i_vertex)
		{
			// Rounds to steps of 0.00001: 0.5 becomes 50000, and 0.300001 becomes 30000 just as
			// 0.3 does.
			const auto snap = [](const float i_value) { return static_cast<std::int64_t>(std::llround(static_cast<double>(i_value) * 1.0e5)); };
			return { snap(i_vertex.x), snap(i_vertex.y), snap(i_vertex.z) };
		}

		std::map<tEdge, std::size_t> CountDirectedEdges(const sMeshFile& i_mesh)
		{
			std::map<tEdge, std::size_t> edges;
			for (std::size_t t = 0; t + 2 < i_mesh.indices.size(); t += 3)
			{
				for (std::size_t k = 0; k < 3; ++k)
				{
					const tPoint from = Quantize(i_mesh.vertices[i_mesh.indices[t + k]]);
					const tPoint to = Quantize(i_mesh.vertices[i_mesh.indices[t + (k + 1) % 3]]);
					// A side whose ends snap to one point has no direction. For corners A, A, B
					// only A to B and B to A are counted, which balance each other.
					if (from != to)
					{
						++edges[{ from, to }];
					}
				}
			}
			return edges;
		}

		std::array<double, 3> Position(const sMeshVertex& i_vertex)
		{
			return { i_vertex.x, i_vertex.y, i_vertex.z };
		}
	}

	std::optional<sMeshFile> ParseMesh(const std::vector<std::uint8_t>& i_bytes, std::string& o_reason)
	{
		if (i_bytes.size() < 4)
		{
			o_reason = "only " + std::to_string(i_bytes.size()) + " bytes";
			return std::nullopt;
		}
		const std::size_t vertexCount = i_bytes[0] | (i_bytes[1] << 8);
		const std::size_t indexCount = i_bytes[2] | (i_bytes[3] << 8);
		const std::size_t expected = 4 + 16 * vertexCount + 2 * indexCount;
		if ((vertexCount == 0) || (indexCount == 0) || (i_bytes.size() != expected))
		{
			o_reason = std::to_string(i_bytes.size()) + " bytes for " + std::to_string(vertexCount) + " vertices and " + std::to_string(indexCount)
				+ " indices (which would be " + std::to_string(expected) + " bytes)";
			return std::nullopt;
		}
		sMeshFile mesh;
		mesh.vertices.resize(vertexCount);
		for (std::size_t v = 0; v < vertexCount; ++v)
		{
			const std::uint8_t* record = &i_bytes[4 + 16 * v];
			std::uint32_t bits[3];
			for (std::size_t c = 0; c < 3; ++c)
			{
				// Little-endian whatever the host: 00 00 80 3F gives 0x3F800000, which is 1.0f.
				// The top byte is widened first, since shifted as an int it could reach the sign
				// bit.
				bits[c] = record[4 * c] | (record[4 * c + 1] << 8) | (record[4 * c + 2] << 16) | (static_cast<std::uint32_t>(record[4 * c + 3]) << 24);
			}
			std::memcpy(&mesh.vertices[v].x, &bits[0], 4);
			std::memcpy(&mesh.vertices[v].y, &bits[1], 4);
			std::memcpy(&mesh.vertices[v].z, &bits[2], 4);
			mesh.vertices[v].r = record[12];
			mesh.vertices[v].g = record[13];
			mesh.vertices[v].b = record[14];
			mesh.vertices[v].a = record[15];
		}
		const std::size_t indexStart = 4 + 16 * vertexCount;
		for (std::size_t i = 0; i < indexCount; ++i)
		{
			mesh.indices.push_back(static_cast<std::uint16_t>(i_bytes[indexStart + 2 * i] | (i_bytes[indexStart + 2 * i + 1] << 8)));
		}
		return mesh;
	}

	sBounds GetBounds(const sMeshFile& i_mesh)
	{
		// Starts inside out so that the first vertex replaces both ends; without vertices it stays
		// so, and Width() is negative.
		sBounds bounds{ { 1e30f, 1e30f, 1e30f }, { -1e30f, -1e30f, -1e30f } };
		for (const sMeshVertex& vertex : i_mesh.vertices)
		{
			const float position[3] = { vertex.x, vertex.y, vertex.z };
			for (int c = 0; c < 3; ++c)
			{
				bounds.minimum[c] = std::min(bounds.minimum[c], position[c]);
				bounds.maximum[c] = std::max(bounds.maximum[c], position[c]);
			}
		}
		return bounds;
	}

	std::size_t CountDegenerateTriangles(const sMeshFile& i_mesh, const double i_minimumArea)
	{
		std::size_t count = 0;
		for (std::size_t t = 0; t + 2 < i_mesh.indices.size(); t += 3)
		{
			const auto a = Position(i_mesh.vertices[i_mesh.indices[t]]);
			const auto b = Position(i_mesh.vertices[i_mesh.indices[t + 1]]);
			const auto c = Position(i_mesh.vertices[i_mesh.indices[t + 2]]);
			const double ab[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
			const double ac[3] = { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
			// Its length is twice the triangle's area: sides (1, 0, 0) and (0, 1, 0) give (0, 0,
			// 1), so 0.5.
			const double cross[3] = { ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0] };
			const double area = 0.5 * std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
			if (area < i_minimumArea)
			{
				++count;
			}
		}
		return count;
	}

	// Tetrahedra beyond the surface cancel out in the sum, so a closed mesh gives its volume
	// wherever the origin lies; for an open one the result can depend on the origin.
	double GetSignedVolume(const sMeshFile& i_mesh)
	{
		double volume = 0.0;
		for (std::size_t t = 0; t + 2 < i_mesh.indices.size(); t += 3)
		{
			const auto a = Position(i_mesh.vertices[i_mesh.indices[t]]);
			const auto b = Position(i_mesh.vertices[i_mesh.indices[t + 1]]);
			const auto c = Position(i_mesh.vertices[i_mesh.indices[t + 2]]);
			// a . (b x c) / 6: the tetrahedron from the origin
			volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
		}
		return volume;
	}

	std::size_t CountRepeatedDirectedEdges(const sMeshFile& i_mesh)
	{
		const auto edges = CountDirectedEdges(i_mesh);
		return static_cast<std::size_t>(std::count_if(edges.begin(), edges.end(), [](const auto& i_edge) { return i_edge.second > 1; }));
	}

	std::size_t CountUnbalancedEdges(const sMeshFile& i_mesh)
	{
		const auto edges = CountDirectedEdges(i_mesh);
		std::size_t count = 0;
		for (const auto& [edge, uses] : edges)
		{
			const auto reverse = edges.find({ edge.second, edge.first });
			// A direction without its reverse adds 1; two that both occur but unequally often add
			// 2, one for each entry. Turn one face of a cube round and its four outer edges each
			// run twice one way and never back, which gives 4.
			if ((reverse == edges.end()) || (reverse->second != uses))
			{
				++count;
			}
		}
		return count;
	}
}

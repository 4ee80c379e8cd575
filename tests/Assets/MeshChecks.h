#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reading a .mesh file back and the geometric checks that the asset tests make on it
namespace quellon::Tests
{
	struct sMeshVertex
	{
		float x, y, z;
		std::uint8_t r, g, b, a;
	};

	struct sMeshFile
	{
		std::vector<sMeshVertex> vertices;
		std::vector<std::uint16_t> indices;
	};

	// Null with a reason when the bytes are not exactly 4 + 16 V + 2 I long, or V or I is 0
	std::optional<sMeshFile> ParseMesh(const std::vector<std::uint8_t>& i_bytes, std::string& o_reason);

	struct sBounds
	{
		float minimum[3], maximum[3];
		float Width() const { return maximum[0] - minimum[0]; }
		float Height() const { return maximum[1] - minimum[1]; }
	};
	sBounds GetBounds(const sMeshFile& i_mesh);

	// Triangles whose area is below i_minimumArea (square units)
	std::size_t CountDegenerateTriangles(const sMeshFile& i_mesh, double i_minimumArea);
	// Positive when the triangles of a closed surface face outwards
	double GetSignedVolume(const sMeshFile& i_mesh);
	// Edges are matched by position, since flat-shaded faces have vertices of their own.
	// Directed edges that occur more than once: a neighbour that runs the other way round
	std::size_t CountRepeatedDirectedEdges(const sMeshFile& i_mesh);
	// Edges whose two directions do not occur equally often: a hole, or a face turned round
	std::size_t CountUnbalancedEdges(const sMeshFile& i_mesh);
}

#pragma once

#include "tools/meshgen/MeshBuilder.h"

#include <optional>
#include <string>
#include <vector>

// What the importer does to a model's triangles once they are read, whatever the format: the axes,
// scale, centre and size asked for, triangles without area dropped, the light baked into the
// colours, and the whole written as one mesh or, when asked, as parts that each fit the file.
namespace quellon::MeshGen
{
	// One triangle as read: its corners where the model's node transforms put them, front faces
	// counter-clockwise (a mirroring node's triangles already turned), and each corner's colour
	struct sModelTriangle
	{
		sVector corners[3];
		sColor colours[3];
	};

	struct sGeometryOptions
	{
		// Applied after the axes are turned. A negative scale mirrors the model, so its triangles
		// are turned too, to keep their fronts outside.
		float scale = 1.0f;
		// The model's up axis; the engine's is y. With z up, (x, y, z) becomes (x, z, -y).
		bool isZUp = false;
		// For models whose front faces are clockwise (the engine's are counter-clockwise)
		bool isWindingFlipped = false;
		// The bounds' centre moved to the origin, then the largest extent made this size
		bool isCentred = false;
		std::optional<float> fitSize;
		// The light baked into the colours, coming from this direction; none leaves them as they are
		std::optional<sVector> toLight = DefaultToLight;
		// Several meshes where one file can't hold the model
		bool isSplit = false;
	};

	struct sGeometryResult
	{
		// One, or with isSplit as many as the model needs
		std::vector<cMeshBuilder> parts;
		std::size_t vertexCount = 0, triangleCount = 0;
		// Triangles without area after the transforms, which draw nothing and have no normal
		std::size_t droppedCount = 0;
		sVector minimum, maximum;
	};

	// False with the reason when what is left doesn't make a mesh that the file format holds
	bool MakeMeshes(std::vector<sModelTriangle> i_triangles, const sGeometryOptions& i_options, sGeometryResult& o_result, std::string& o_errorMessage);

	// A colour channel of 0 to 1 as a byte, and a linear one (glTF's colours) in sRGB as the
	// 8-bit colours of the mesh file are
	std::uint8_t ToByte(float i_value);
	float LinearToSrgb(float i_value);
}

#pragma once

#include "tools/meshgen/MeshBuilder.h"
#include "tools/meshgen/ModelGeometry.h"

#include <optional>
#include <string>

// A model from a modelling program (glTF 2.0 or Wavefront OBJ) as one mesh of the engine's file
// format (or several, when asked to split it): node transforms applied, polygons triangulated,
// every mesh merged, and each vertex's colour taken from its vertex colours, else from its
// material's base or diffuse colour, else white, in sRGB, and lit unless asked not to.
namespace quellon::MeshGen
{
	struct sImportOptions
	{
		sGeometryOptions geometry;
		// Every vertex in this colour, in place of the model's own colours
		std::optional<sColor> colour;
	};

	struct sImportSummary
	{
		std::size_t vertexCount = 0, triangleCount = 0;
		// Triangles without area after the transforms, left out
		std::size_t droppedCount = 0;
		sVector minimum, maximum;
		// Images or texture maps the model has, which a mesh file has no place for
		std::size_t textureCount = 0;
	};

	// False with the reason (which doesn't name the file: the caller does) when the model can't be
	// read or doesn't make a mesh that the file format holds
	bool ImportModel(const std::string& i_path, const sImportOptions& i_options, std::vector<cMeshBuilder>& o_parts, sImportSummary& o_summary,
		std::string& o_errorMessage);
}

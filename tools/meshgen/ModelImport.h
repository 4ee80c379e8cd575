#pragma once

#include "tools/meshgen/MeshBuilder.h"

#include <optional>
#include <string>

// A model from a modelling program (glTF 2.0 or Wavefront OBJ) as one mesh of the engine's file
// format: node transforms applied, polygons triangulated, every mesh merged, and each vertex's
// colour taken from its vertex colours, else from its material's base or diffuse colour, else white.
namespace quellon::MeshGen
{
	struct sImportOptions
	{
		// Applied after the axes are turned
		float scale = 1.0f;
		// The model's up axis; the engine's is y. With z up, (x, y, z) becomes (x, z, -y).
		bool isZUp = false;
		// For models whose front faces are clockwise (the engine's are counter-clockwise)
		bool isWindingFlipped = false;
		// Every vertex in this colour, in place of the model's own colours
		std::optional<sColor> colour;
	};

	struct sImportSummary
	{
		std::size_t vertexCount = 0, triangleCount = 0;
		sVector minimum, maximum;
		// Images or texture maps the model has, which a mesh file has no place for
		std::size_t textureCount = 0;
	};

	// False with the reason (which doesn't name the file: the caller does) when the model can't be
	// read or doesn't make a mesh that the file format holds
	bool ImportModel(const std::string& i_path, const sImportOptions& i_options, cMeshBuilder& o_mesh, sImportSummary& o_summary,
		std::string& o_errorMessage);
}

#pragma once

#include "tools/meshgen/MeshBuilder.h"

namespace quellon::MeshGen
{
	// The teapot tessellated from its Bezier patches: about i_width wide, turned a little towards
	// a viewer on +z, its lowest point at y = 0 and its body's axis on x = 0, z = 0. Smooth shading
	// with a highlight is baked into the colours, and every patch's triangles face outwards.
	void AddTeapot(cMeshBuilder& io_mesh, float i_width, int i_gridSize, const sColor& i_color);
}

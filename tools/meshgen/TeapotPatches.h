#pragma once

#include <cstddef>
#include <cstdint>

namespace quellon::MeshGen
{
	inline constexpr std::size_t teapotPatchCount = 32;
	inline constexpr std::size_t teapotControlPointCount = 306;
	// Each patch: 4 rows of 4 control point numbers (0-based)
	extern const std::uint16_t teapotPatches[teapotPatchCount][16];
	// x, y, z of each control point
	extern const float teapotControlPoints[teapotControlPointCount][3];
}

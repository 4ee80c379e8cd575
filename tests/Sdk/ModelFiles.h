#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Small models of the tests' own making, as a modelling program would export them, and the mesh
// files that the importer makes of them
namespace quellon::TestSupport
{
	// One glTF 2.0 scene with one mesh of one indexed triangle list
	struct sGltfModel
	{
		std::vector<std::array<float, 3>> positions;
		// COLOR_0, one per position; none when empty. Written as float or normalized unsigned bytes,
		// VEC4 or VEC3 (the alpha left out).
		std::vector<std::array<float, 4>> colours;
		bool areColoursBytes = false;
		bool areColoursRgb = false;
		std::vector<std::uint16_t> indices;
		// The scene's nodes and its root list, as JSON; node 0 or a child of it names "mesh": 0
		std::string nodes = R"([{ "mesh": 0 }])";
		std::string sceneNodes = "[0]";
		// The material's baseColorFactor; none when empty
		std::string baseColour;
	};
	// model.gltf with its buffer in i_binaryName beside it, or the whole in one .glb
	bool WriteGltf(const std::filesystem::path& i_path, const sGltfModel& i_model, const std::string& i_binaryName = "model.bin");
	bool WriteGlb(const std::filesystem::path& i_path, const sGltfModel& i_model);

	// A mesh file's vertices and triangles
	struct sMeshVertex
	{
		float x = 0.0f, y = 0.0f, z = 0.0f;
		std::uint8_t r = 0, g = 0, b = 0, a = 0;
		auto operator<=>(const sMeshVertex&) const = default;
	};
	using tTriangle = std::array<sMeshVertex, 3>;
	struct sMeshFile
	{
		std::vector<sMeshVertex> vertices;
		std::vector<std::uint16_t> indices;
		// Each triangle's corners from its smallest one on (so the winding stays), the triangles sorted:
		// two meshes with these equal draw the same whatever order the importer chose
		std::vector<tTriangle> GetTriangles() const;
	};
	std::optional<sMeshFile> ReadMeshFile(const std::filesystem::path& i_path);
}

// A model's bytes through the import, as `quellon-meshgen import` runs it: a glTF (.gltf or .glb,
// by its first bytes) or else an OBJ, beside a buffer and a material library that the seeds name.
// Whatever the input, the import ends without a crash, a hang or a leak, and a mesh it accepts fits
// the mesh file and its limits.
#include "fuzz/FuzzerWorkingDirectory.h"
#include "tools/meshgen/ModelImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
	bool WriteFile(const char* const i_name, const void* const i_data, const std::size_t i_size)
	{
		std::FILE* const file = std::fopen(i_name, "wb");
		if (!file)
		{
			return false;
		}
		const bool isWritten = (i_size == 0) || (std::fwrite(i_data, 1, i_size, file) == i_size);
		return (std::fclose(file) == 0) && isWritten;
	}

	// The buffer that the glTF seeds name: a quad's four positions (floats) and six 16-bit indices
	std::vector<std::uint8_t> MakeQuadBuffer()
	{
		const float positions[12] = { 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0 };
		const std::uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
		std::vector<std::uint8_t> bytes(sizeof(positions) + sizeof(indices));
		std::memcpy(bytes.data(), positions, sizeof(positions));
		std::memcpy(bytes.data() + sizeof(positions), indices, sizeof(indices));
		return bytes;
	}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	quellon::Fuzzing::EnterWorkingDirectory();
	const std::vector<std::uint8_t> buffer = MakeQuadBuffer();
	const char materials[] = "newmtl red\nKd 1 0 0\nd 0.5\n\nnewmtl blue\nKd 0 0 1\nmap_Kd blue.png\n";
	if (!WriteFile("model.bin", buffer.data(), buffer.size()) || !WriteFile("model.mtl", materials, sizeof(materials) - 1))
	{
		std::fprintf(stderr, "Can't write the fuzz target's model.bin and model.mtl\n");
		std::abort();
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const i_data, const std::size_t i_size)
{
	using namespace quellon::MeshGen;
	std::size_t start = 0;
	while ((start < i_size) && std::strchr(" \t\r\n", static_cast<char>(i_data[start])) && (i_data[start] != 0))
	{
		++start;
	}
	const char* name = "fuzz.obj";
	if ((i_size >= 4) && (std::memcmp(i_data, "glTF", 4) == 0))
	{
		name = "fuzz.glb";
	}
	else if ((start < i_size) && (i_data[start] == '{'))
	{
		name = "fuzz.gltf";
	}
	if (!WriteFile(name, i_data, i_size))
	{
		std::abort();
	}
	std::vector<cMeshBuilder> parts;
	sImportSummary summary;
	std::string errorMessage;
	if (ImportModel(name, {}, parts, summary, errorMessage))
	{
		// Without --split a model is one mesh file or none
		std::vector<std::uint8_t> bytes;
		if ((parts.size() != 1) || summary.vertexCount == 0 || summary.vertexCount > 0xFFFF || summary.triangleCount == 0 || summary.triangleCount > 0xFFFF / 3
			|| !parts.front().Serialize(bytes, errorMessage) || (bytes.size() != 4 + 16 * summary.vertexCount + 6 * summary.triangleCount))
		{
			std::abort();
		}
	}
	else if (errorMessage.empty())
	{
		// A refusal always says why
		std::abort();
	}
	std::remove(name);
	quellon::Fuzzing::KeepLogSmall();
	return 0;
}

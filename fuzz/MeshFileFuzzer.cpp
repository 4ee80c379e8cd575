// A mesh file's bytes through every check before the upload. When the checks pass, the layout
// they return must lie inside the bytes and name only existing vertices, since the upload and the
// draw trust it.
#include "Engine/Graphics/cMesh.h"
#include "fuzz/FuzzerWorkingDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	quellon::Fuzzing::EnterWorkingDirectory();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const i_data, const std::size_t i_size)
{
	using quellon::Graphics::cMesh;
	if (i_size > UINT32_MAX)
	{
		return -1;
	}
	// The loader's buffer comes from the C heap; a copy gives the same alignment and lets the
	// address checks see any read past the end
	std::vector<std::uint8_t> bytes(i_data, i_data + i_size);
	cMesh::sFileLayout layout;
	const auto result = cMesh::ValidateFile("fuzz.mesh", bytes.data(), static_cast<std::uint32_t>(i_size), layout);
	if (result.IsSuccess())
	{
		const auto* const begin = bytes.data();
		const auto* const end = begin + bytes.size();
		const auto* const verticesEnd = reinterpret_cast<const std::uint8_t*>(layout.vertices + layout.vertexCount);
		const auto* const indicesEnd = reinterpret_cast<const std::uint8_t*>(layout.indices + layout.indexCount);
		if (layout.vertexCount == 0 || layout.indexCount == 0 || reinterpret_cast<const std::uint8_t*>(layout.vertices) < begin
			|| verticesEnd > end || reinterpret_cast<const std::uint8_t*>(layout.indices) < verticesEnd || indicesEnd != end)
		{
			std::abort();
		}
		for (std::uint16_t i = 0; i < layout.indexCount; ++i)
		{
			std::uint16_t index;
			std::memcpy(&index, layout.indices + i, sizeof(index));
			if (index >= layout.vertexCount)
			{
				std::abort();
			}
		}
	}
	else if (layout.vertices || layout.indices || layout.vertexCount != 0 || layout.indexCount != 0)
	{
		std::abort();
	}
	quellon::Fuzzing::KeepLogSmall();
	return 0;
}

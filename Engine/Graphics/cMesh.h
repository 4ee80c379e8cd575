#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Graphics/cReferenceCounted.h"

#include <cstdint>
#include <string>

namespace quellon::Graphics
{
	// Indexed triangles with a colour per vertex, kept on the GPU; shared by reference counting (any
	// thread; the last release happens on the main thread)
	class cMesh : public cReferenceCounted<cMesh>
	{
	public:
		// One vertex as stored in the file and in the vertex buffer
		struct sVertex
		{
			float x, y, z;
			std::uint8_t red, green, blue, alpha;
		};
		static_assert(sizeof(sVertex) == 16);

		// Main thread. On success o_mesh holds a new mesh with one reference for the caller; on
		// failure it is null.
		static cResultCode Load(const char* i_path, cMesh*& o_mesh);

		// Where the geometry lies in a mesh file's bytes that passed the checks
		struct sFileLayout
		{
			const sVertex* vertices = nullptr;
			std::uint16_t vertexCount = 0;
			const std::uint16_t* indices = nullptr;
			std::uint16_t indexCount = 0;
		};
		// Every check of a mesh file's bytes before the upload, logged under i_path; touches no
		// OpenGL state, so any thread may call it
		static cResultCode ValidateFile(const char* i_path, const void* i_bytes, std::uint32_t i_size, sFileLayout& o_layout);

		// Main thread, with the effect already bound
		void Draw() const;

		// The file it was loaded from, as Load was given it
		const std::string& GetPath() const noexcept { return path; }
		std::uint16_t GetIndexCount() const noexcept { return indexCount; }
		std::uint32_t GetVertexArray() const noexcept { return vertexArray; }
		std::uint32_t GetVertexBuffer() const noexcept { return vertexBuffer; }
		std::uint32_t GetIndexBuffer() const noexcept { return indexBuffer; }

	private:
		friend class cReferenceCounted<cMesh>;

		cMesh() noexcept = default;
		~cMesh() = default;
		void Destroy();

		cResultCode InitializeFromFile(const char* i_path);
		cResultCode InitializeGeometry(const sVertex* i_vertices, std::uint16_t i_vertexCount, const std::uint16_t* i_indices);
		void CleanUp();

		std::uint32_t vertexArray = 0;
		std::uint32_t vertexBuffer = 0;
		std::uint32_t indexBuffer = 0;
		std::uint16_t indexCount = 0;
		std::string path;
	};
}

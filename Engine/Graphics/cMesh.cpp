/*
 * Reads a mesh file, checks it and uploads it into a vertex array with one vertex and one index
 * buffer. The file holds two 16-bit counts, then the vertices, then the indices. Load creates the
 * object and InitializeFromFile passes the bytes through ValidateFile to InitializeGeometry, so no
 * OpenGL object is made from bytes that failed a check. The file's memory is needed only until the
 * upload; afterwards Draw works from the vertex array and the index count alone. CleanUp releases
 * complete and half-built meshes alike.
 */
#include "Engine/Graphics/cMesh.h"

#include "Engine/Foundation/Files.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/OpenGlErrorText.h"
#include "Engine/Graphics/OpenGlFunctions.h"

#include <cstddef>
#include <new>
#include <string>

namespace
{
	// The attribute locations that the vertex shader's inputs must use to receive this data.
	constexpr GLuint PositionLocation = 0;
	constexpr GLuint ColorLocation = 1;
	// Two 16-bit counts: vertices first, then indices.
	constexpr std::uint32_t HeaderSize = 4;

	// The bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234.
	std::uint16_t ReadUint16(const std::uint8_t* const i_bytes)
	{
		// Little-endian in the file, whatever the alignment
		return static_cast<std::uint16_t>(i_bytes[0] | (i_bytes[1] << 8));
	}
}

namespace quellon::Graphics
{
	namespace
	{
		// A new buffer of the bound vertex array, filled once; i_name ("vertex", "index") is for the log
		cResultCode CreateBuffer(const GLenum i_target, const char* const i_name, const void* const i_data, const std::size_t i_size, std::uint32_t& o_buffer)
		{
			// The ID goes straight into the caller's member, so a failure further down leaves it
			// there for CleanUp to delete.
			glGenBuffers(1, &o_buffer);
			if (LogOpenGlError("OpenGL failed to get an unused %s buffer ID", i_name))
			{
				return ResultCodes::Failure;
			}
			glBindBuffer(i_target, o_buffer);
			if (LogOpenGlError("OpenGL failed to bind a new %s buffer", i_name))
			{
				return ResultCodes::Failure;
			}
			// OpenGL copies the data during this call, so the caller may free its memory
			// afterwards.
			glBufferData(i_target, static_cast<GLsizeiptr>(i_size), i_data, GL_STATIC_DRAW);
			if (LogOpenGlError("OpenGL failed to allocate the %s buffer", i_name))
			{
				return ResultCodes::Failure;
			}
			return ResultCodes::Success;
		}

		// One attribute of the vertices in the bound vertex buffer, enabled at its location
		cResultCode SetVertexAttribute(const GLuint i_location, const char* const i_name, const GLint i_componentCount, const GLenum i_componentType,
			const GLboolean i_isNormalized, const std::size_t i_offset)
		{
			// With a buffer bound, the pointer argument is a byte offset into it. The stride is
			// the 16 bytes of a vertex, so the colour of vertex 2 is read at 2 * 16 + 12 = 44.
			glVertexAttribPointer(i_location, i_componentCount, i_componentType, i_isNormalized, sizeof(cMesh::sVertex), reinterpret_cast<const void*>(i_offset));
			if (LogOpenGlError("OpenGL failed to set the %s vertex attribute at location %u", i_name, i_location))
			{
				return ResultCodes::Failure;
			}
			glEnableVertexAttribArray(i_location);
			if (LogOpenGlError("OpenGL failed to enable the %s vertex attribute at location %u", i_name, i_location))
			{
				return ResultCodes::Failure;
			}
			return ResultCodes::Success;
		}
	}

	cResultCode cMesh::Load(const char* const i_path, cMesh*& o_mesh)
	{
		o_mesh = nullptr;
		auto* const mesh = new (std::nothrow) cMesh;
		if (!mesh)
		{
			Log::Error("Failed to allocate memory for the mesh %s", i_path);
			return ResultCodes::OutOfMemory;
		}
		const auto result = mesh->InitializeFromFile(i_path);
		if (result.IsFailure())
		{
			// Gives up the only reference: Destroy deletes the OpenGL objects made so far and then
			// the mesh.
			mesh->Release();
			return result;
		}
		o_mesh = mesh;
		return result;
	}

	void cMesh::Destroy()
	{
		CleanUp();
		delete this;
	}

	void cMesh::Draw() const
	{
		glBindVertexArray(vertexArray);
		// The null is an offset of 0 into the index buffer that the vertex array remembers.
		// GL_UNSIGNED_SHORT must match the 16-bit indices of the file.
		glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
	}

	cResultCode cMesh::ValidateFile(const char* const i_path, const void* const i_bytes, const std::uint32_t i_size, sFileLayout& o_layout)
	{
		// A caller gets null pointers and zero counts on every failure.
		o_layout = sFileLayout{};
		// The counts may be read only once the header is known to be there.
		if (i_size < HeaderSize)
		{
			Log::Error("The mesh file %s is only %u bytes, which is too small to be a mesh", i_path, i_size);
			return ResultCodes::InvalidFile;
		}
		const auto* const bytes = static_cast<const std::uint8_t*>(i_bytes);
		const std::uint16_t vertexCount = ReadUint16(bytes);
		const std::uint16_t fileIndexCount = ReadUint16(bytes + 2);
		const std::uint32_t verticesSize = static_cast<std::uint32_t>(sizeof(sVertex)) * vertexCount;
		// 4 vertices and 6 indices need 4 + 64 + 12 = 80 bytes. The largest counts, 65535 each,
		// give 1179634, so 32 bits can't overflow.
		const std::uint32_t expectedSize = HeaderSize + verticesSize + 2u * fileIndexCount;
		// The size must match exactly; trailing bytes are refused too. The zero tests are needed
		// besides, since a file of four zero bytes has the expected size of 4.
		if ((i_size != expectedSize) || (vertexCount == 0) || (fileIndexCount == 0))
		{
			Log::Error("The mesh file %s is %u bytes, but it says that it has %u vertices and %u indices (which would be %u bytes)",
				i_path, i_size, static_cast<unsigned>(vertexCount), static_cast<unsigned>(fileIndexCount), expectedSize);
			return ResultCodes::InvalidFile;
		}
		// An index beyond the vertices would make the draw read outside the vertex buffer
		const std::uint8_t* const indexBytes = bytes + HeaderSize + verticesSize;
		for (std::uint32_t i = 0; i < fileIndexCount; ++i)
		{
			const std::uint16_t index = ReadUint16(indexBytes + 2u * i);
			// With 4 vertices, index 3 passes and index 4 is refused.
			if (index >= vertexCount)
			{
				Log::Error("The mesh file %s has an index (%u) that is beyond its %u vertices", i_path, static_cast<unsigned>(index),
					static_cast<unsigned>(vertexCount));
				return ResultCodes::InvalidFile;
			}
		}
		// The file's buffer comes from the C heap, so the records at offset 4 and the indices after
		// them are aligned for their types
		o_layout.vertices = reinterpret_cast<const sVertex*>(bytes + HeaderSize);
		o_layout.vertexCount = vertexCount;
		o_layout.indices = reinterpret_cast<const std::uint16_t*>(indexBytes);
		o_layout.indexCount = fileIndexCount;
		return ResultCodes::Success;
	}

	cResultCode cMesh::InitializeFromFile(const char* const i_path)
	{
		path = i_path;
		sDataBuffer file;
		std::string errorMessage;
		auto result = ResultCodes::Success;
		if (Files::LoadWholeFile(i_path, file, &errorMessage).IsFailure())
		{
			Log::Error("The mesh file %s couldn't be loaded: %s", i_path, errorMessage.c_str());
			// Whatever the reason for the failed read, the caller sees InvalidFile; the reason
			// itself is only in the log.
			result = ResultCodes::InvalidFile;
		}
		else
		{
			sFileLayout layout;
			result = ValidateFile(i_path, file.data, file.size, layout);
			if (result.IsSuccess())
			{
				// Must be set before InitializeGeometry, which takes the size of the index buffer
				// from this member.
				indexCount = layout.indexCount;
				result = InitializeGeometry(layout.vertices, layout.vertexCount, layout.indices);
			}
		}
		// The layout's pointers lead into this memory, so it is freed only after the upload. Every
		// outcome above arrives here.
		file.Free();
		return result;
	}

	cResultCode cMesh::InitializeGeometry(const sVertex* const i_vertices, const std::uint16_t i_vertexCount, const std::uint16_t* const i_indices)
	{
		glGenVertexArrays(1, &vertexArray);
		if (LogOpenGlError("OpenGL failed to get an unused vertex array ID"))
		{
			return ResultCodes::Failure;
		}
		// Bound before the buffers are made, because the vertex array records the index buffer
		// binding and the attributes set while it is bound.
		glBindVertexArray(vertexArray);
		if (LogOpenGlError("OpenGL failed to bind a new vertex array"))
		{
			return ResultCodes::Failure;
		}
		// The order matters: the attributes refer to the vertex buffer bound at that moment, and
		// || stops at the first failure. The colour bytes are normalized, so 255 reaches the
		// shader as 1.0. Nothing is deleted here on failure; Load's Release does that.
		if (CreateBuffer(GL_ARRAY_BUFFER, "vertex", i_vertices, sizeof(sVertex) * i_vertexCount, vertexBuffer).IsFailure() ||
			CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, "index", i_indices, sizeof(std::uint16_t) * indexCount, indexBuffer).IsFailure() ||
			SetVertexAttribute(PositionLocation, "POSITION", 3, GL_FLOAT, GL_FALSE, offsetof(sVertex, x)).IsFailure() ||
			SetVertexAttribute(ColorLocation, "COLOR", 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(sVertex, red)).IsFailure())
		{
			return ResultCodes::Failure;
		}
		return ResultCodes::Success;
	}

	// Each ID is tested by itself because a failed load may have made only some of them. An OpenGL
	// error is logged and the rest still goes on; the zeros make a second call harmless.
	void cMesh::CleanUp()
	{
		if (vertexArray != 0)
		{
			glBindVertexArray(0);
			LogOpenGlError("OpenGL failed to unbind all vertex arrays before cleaning up geometry");
			glDeleteVertexArrays(1, &vertexArray);
			LogOpenGlError("OpenGL failed to delete the vertex array");
			vertexArray = 0;
		}
		if (vertexBuffer != 0)
		{
			glDeleteBuffers(1, &vertexBuffer);
			LogOpenGlError("OpenGL failed to delete the vertex buffer");
			vertexBuffer = 0;
		}
		if (indexBuffer != 0)
		{
			glDeleteBuffers(1, &indexBuffer);
			LogOpenGlError("OpenGL failed to delete the index buffer");
			indexBuffer = 0;
		}
		indexCount = 0;
	}
}

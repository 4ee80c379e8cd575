/*
 * Turns a small model held in memory into glTF, as a .gltf with its buffer beside it or as a
 * single .glb, and reads mesh files back into vertices and indices for comparison. Both writers
 * get their JSON and buffer from MakeGltf, which builds the buffer first because the JSON quotes
 * its offsets and lengths. ReadMeshFile checks the size of a file before it decodes it, and
 * GetTriangles then puts the result into an order that can be compared.
 */
#include "tests/Sdk/ModelFiles.h"

#include "tests/Support/TestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quellon::TestSupport
{
	namespace
	{
		// Copies the value's bytes in the machine's own order, which fits glTF's little-endian
		// data on a little-endian machine. The argument's type sets the width, so callers cast
		// lengths to 32 bits: a plain std::size_t could add eight bytes to a four-byte field.
		template <typename tValue>
		void Append(std::vector<std::uint8_t>& io_bytes, const tValue& i_value)
		{
			std::uint8_t bytes[sizeof(i_value)];
			std::memcpy(bytes, &i_value, sizeof(i_value));
			for (const std::uint8_t byte : bytes)
			{
				io_bytes.push_back(byte);
			}
		}
		void Pad(std::vector<std::uint8_t>& io_bytes, const std::uint8_t i_byte)
		{
			while ((io_bytes.size() % 4) != 0)
			{
				io_bytes.push_back(i_byte);
			}
		}

		// The buffer (positions, colours, indices) and the JSON that describes it; i_uri empty for a .glb
		void MakeGltf(const sGltfModel& i_model, const std::string& i_uri, std::string& o_json, std::vector<std::uint8_t>& o_buffer)
		{
			o_buffer.clear();
			std::array<float, 3> minimum{ 0.0f, 0.0f, 0.0f }, maximum{ 0.0f, 0.0f, 0.0f };
			for (std::size_t index = 0; index < i_model.positions.size(); ++index)
			{
				for (std::size_t axis = 0; axis < 3; ++axis)
				{
					const float value = i_model.positions[index][axis];
					// The first position replaces the zeros, which would otherwise count as a
					// point: x from 90 to 110 would get a minimum of 0.
					minimum[axis] = (index == 0) ? value : std::min(minimum[axis], value);
					maximum[axis] = (index == 0) ? value : std::max(maximum[axis], value);
					Append(o_buffer, value);
				}
			}
			const std::size_t colourOffset = o_buffer.size();
			// Bytes in elements of 4, as vertex attributes must be aligned, whatever their type
			const std::size_t channelCount = i_model.areColoursRgb ? 3 : 4;
			for (const auto& colour : i_model.colours)
			{
				for (std::size_t channel = 0; channel < channelCount; ++channel)
				{
					if (i_model.areColoursBytes)
					{
						// Channels must lie in 0 to 1 to fit a byte; 0.5 gives 127.5, which rounds
						// to 128.
						Append(o_buffer, static_cast<std::uint8_t>(std::lround(colour[channel] * 255.0f)));
					}
					else
					{
						Append(o_buffer, colour[channel]);
					}
				}
				if (i_model.areColoursBytes && (channelCount == 3))
				{
					Append(o_buffer, std::uint8_t{ 0 });
				}
			}
			const std::size_t indexOffset = o_buffer.size();
			for (const std::uint16_t index : i_model.indices)
			{
				Append(o_buffer, index);
			}
			// Taken before the padding, so the index view covers the indices alone: three of them
			// are 6 bytes, though the buffer grows by 8.
			const std::size_t indexEnd = o_buffer.size();
			Pad(o_buffer, 0);
			const auto number = [](const float i_value) { return std::to_string(i_value); };

			// JSON has no infinity: a model with one has no bounds
			const bool isFinite = std::all_of(minimum.begin(), minimum.end(), [](float i_value) { return std::isfinite(i_value); })
				&& std::all_of(maximum.begin(), maximum.end(), [](float i_value) { return std::isfinite(i_value); });
			const std::string bounds = isFinite ? (R"(, "min": [)" + number(minimum[0]) + "," + number(minimum[1]) + "," + number(minimum[2]) + R"(], "max": [)"
				+ number(maximum[0]) + "," + number(maximum[1]) + "," + number(maximum[2]) + "]") : std::string();
			std::string accessors = R"({ "bufferView": 0, "componentType": 5126, "count": )" + std::to_string(i_model.positions.size())
				+ R"(, "type": "VEC3")" + bounds + " }";
			std::string views = R"({ "buffer": 0, "byteOffset": 0, "byteLength": )" + std::to_string(colourOffset) + " }";
			std::string attributes = R"("POSITION": 0)";
			// Accessor and view numbers are positions in their JSON lists and run in step:
			// positions 0, colours 1 if there are any, then indices. So the indices are number 1
			// or 2, and the entries must be appended in this order.
			std::size_t nextAccessor = 1;
			if (!i_model.colours.empty())
			{
				accessors += R"(, { "bufferView": 1, "componentType": )" + std::string(i_model.areColoursBytes ? R"(5121, "normalized": true)" : "5126")
					+ R"(, "count": )" + std::to_string(i_model.colours.size()) + R"(, "type": ")" + (i_model.areColoursRgb ? "VEC3" : "VEC4") + R"(" })";
				// Without a stride a reader would take RGB bytes as packed by threes and read the
				// filler byte as the next colour's red.
				const std::string stride = (i_model.areColoursBytes && i_model.areColoursRgb) ? R"(, "byteStride": 4)" : "";
				views += R"(, { "buffer": 0, "byteOffset": )" + std::to_string(colourOffset) + R"(, "byteLength": )" + std::to_string(indexOffset - colourOffset) + stride + " }";
				attributes += R"(, "COLOR_0": 1)";
				nextAccessor = 2;
			}
			accessors += R"(, { "bufferView": )" + std::to_string(nextAccessor) + R"(, "componentType": 5123, "count": )" + std::to_string(i_model.indices.size())
				+ R"(, "type": "SCALAR" })";
			views += R"(, { "buffer": 0, "byteOffset": )" + std::to_string(indexOffset) + R"(, "byteLength": )" + std::to_string(indexEnd - indexOffset) + " }";
			std::string material, materials;
			if (!i_model.baseColour.empty())
			{
				material = R"(, "material": 0)";
				materials = R"(, "materials": [{ "pbrMetallicRoughness": { "baseColorFactor": )" + i_model.baseColour + " } }]";
			}
			// A .glb's buffer has no uri, which is how glTF refers to the binary chunk of the same
			// file.
			const std::string uri = i_uri.empty() ? std::string() : (R"("uri": ")" + i_uri + R"(", )");
			// The nodes, root list and base colour go in as they stand, so each must be valid JSON
			// already.
			o_json = R"({ "asset": { "version": "2.0" }, "scene": 0, "scenes": [{ "nodes": )" + i_model.sceneNodes + R"( }], "nodes": )" + i_model.nodes
				+ R"(, "meshes": [{ "primitives": [{ "attributes": { )" + attributes + R"( }, "indices": )" + std::to_string(nextAccessor) + material
				+ R"( }] }])" + materials + R"(, "accessors": [)" + accessors + R"(], "bufferViews": [)" + views + R"(], "buffers": [{ )" + uri
				+ R"("byteLength": )" + std::to_string(o_buffer.size()) + " }] }";
		}
	}

	bool WriteGltf(const std::filesystem::path& i_path, const sGltfModel& i_model, const std::string& i_binaryName)
	{
		std::string json;
		std::vector<std::uint8_t> buffer;
		MakeGltf(i_model, i_binaryName, json, buffer);
		return WriteTextFile(i_path, json) && WriteFileBytes(i_path.parent_path() / i_binaryName, buffer);
	}

	bool WriteGlb(const std::filesystem::path& i_path, const sGltfModel& i_model)
	{
		std::string json;
		std::vector<std::uint8_t> buffer;
		MakeGltf(i_model, "", json, buffer);
		std::vector<std::uint8_t> jsonChunk(json.begin(), json.end());
		// Chunks must end on a multiple of four; spaces keep the JSON valid, where zeros would
		// not. MakeGltf has already padded the buffer.
		Pad(jsonChunk, ' ');
		std::vector<std::uint8_t> file;
		Append(file, std::uint32_t{ 0x46546C67 });    // "glTF"
		Append(file, std::uint32_t{ 2 });
		// The whole file: a 12-byte header and 8 bytes before each chunk. A JSON of 400 padded
		// bytes and a buffer of 180 give 608.
		Append(file, static_cast<std::uint32_t>(12 + 8 + jsonChunk.size() + 8 + buffer.size()));
		Append(file, static_cast<std::uint32_t>(jsonChunk.size()));
		Append(file, std::uint32_t{ 0x4E4F534A });    // "JSON"
		file.insert(file.end(), jsonChunk.begin(), jsonChunk.end());
		Append(file, static_cast<std::uint32_t>(buffer.size()));
		Append(file, std::uint32_t{ 0x004E4942 });    // "BIN\0"
		file.insert(file.end(), buffer.begin(), buffer.end());
		return WriteFileBytes(i_path, file);
	}

	std::vector<tTriangle> sMeshFile::GetTriangles() const
	{
		std::vector<tTriangle> triangles;
		// Adding to the index instead of subtracting from the size keeps an empty list from
		// wrapping around; one or two indices left at the end are ignored.
		for (std::size_t index = 0; index + 2 < indices.size(); index += 3)
		{
			// An index past the vertices throws std::out_of_range here, as ReadMeshFile doesn't
			// check index values.
			tTriangle triangle{ vertices.at(indices[index]), vertices.at(indices[index + 1]), vertices.at(indices[index + 2]) };
			// Corners compare by position, then colour, in member order. Corners C, A, B become A,
			// B, C: turned, never swapped.
			std::rotate(triangle.begin(), std::min_element(triangle.begin(), triangle.end()), triangle.end());
			triangles.push_back(triangle);
		}
		std::sort(triangles.begin(), triangles.end());
		return triangles;
	}

	std::optional<sMeshFile> ReadMeshFile(const std::filesystem::path& i_path)
	{
		const std::vector<std::uint8_t> bytes = ReadFileBytes(i_path);
		if (bytes.size() < 4)
		{
			return std::nullopt;
		}
		const std::size_t vertexCount = bytes[0] | (bytes[1] << 8), indexCount = bytes[2] | (bytes[3] << 8);
		// The size must match exactly: 3 vertices and 3 indices need 4 + 48 + 6 = 58 bytes. Both
		// loops below rely on this to stay inside the data.
		if (bytes.size() != 4 + 16 * vertexCount + 2 * indexCount)
		{
			return std::nullopt;
		}
		sMeshFile mesh;
		const std::uint8_t* data = bytes.data() + 4;
		for (std::size_t index = 0; index < vertexCount; ++index, data += 16)
		{
			sMeshVertex vertex;
			std::memcpy(&vertex.x, data, 4);
			std::memcpy(&vertex.y, data + 4, 4);
			std::memcpy(&vertex.z, data + 8, 4);
			vertex.r = data[12];
			vertex.g = data[13];
			vertex.b = data[14];
			vertex.a = data[15];
			mesh.vertices.push_back(vertex);
		}
		// The vertex loop has left data at the first index, so the indices must be read after it.
		for (std::size_t index = 0; index < indexCount; ++index, data += 2)
		{
			mesh.indices.push_back(static_cast<std::uint16_t>(data[0] | (data[1] << 8)));
		}
		return mesh;
	}
}

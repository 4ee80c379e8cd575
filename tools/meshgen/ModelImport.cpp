#include "tools/meshgen/ModelImport.h"

#include "tools/meshgen/ModelFileAccess.h"
#include "tools/meshgen/ModelFileChecks.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <tuple>

namespace quellon::MeshGen
{
	namespace
	{
		// The file's counts are 16-bit
		constexpr std::size_t MaximumCount = 0xFFFF;
		constexpr const char* NoTrianglesMessage = "the model has no triangles (no faces, or only points and lines)";

		std::uint8_t ToByte(const float i_value)
		{
			// Also NaN becomes 0
			const float clamped = (i_value > 0.0f) ? std::min(i_value, 1.0f) : 0.0f;
			return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
		}
		sColor ToColor(const aiColor4D& i_color)
		{
			return { ToByte(i_color.r), ToByte(i_color.g), ToByte(i_color.b), ToByte(i_color.a) };
		}

		// The material's base colour (glTF), else its diffuse colour (OBJ's Kd), else none: the
		// importers' stand-in material for a model without any has no colour of the model's
		bool GetMaterialColor(const aiMaterial& i_material, sColor& o_color)
		{
			aiString name;
			if ((i_material.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS) && (std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0))
			{
				return false;
			}
			aiColor4D color;
			if (i_material.Get(AI_MATKEY_BASE_COLOR, color) == aiReturn_SUCCESS)
			{
				o_color = ToColor(color);
				return true;
			}
			aiColor3D diffuse;
			if (i_material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == aiReturn_SUCCESS)
			{
				float opacity = 1.0f;
				i_material.Get(AI_MATKEY_OPACITY, opacity);
				o_color = ToColor(aiColor4D(diffuse.r, diffuse.g, diffuse.b, opacity));
				return true;
			}
			return false;
		}

		// Identical vertices of different meshes or faces become one
		using tVertexKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
		tVertexKey MakeKey(const sVertex& i_vertex)
		{
			std::uint32_t bits[3];
			std::memcpy(&bits[0], &i_vertex.position.x, 4);
			std::memcpy(&bits[1], &i_vertex.position.y, 4);
			std::memcpy(&bits[2], &i_vertex.position.z, 4);
			const std::uint32_t color = (std::uint32_t{ i_vertex.color.r } << 24) | (std::uint32_t{ i_vertex.color.g } << 16)
				| (std::uint32_t{ i_vertex.color.b } << 8) | i_vertex.color.a;
			return { bits[0], bits[1], bits[2], color };
		}

		// In lower case, with its dot
		std::string GetExtension(const std::string& i_path)
		{
			std::string extension = std::filesystem::path(i_path).extension().string();
			std::transform(extension.begin(), extension.end(), extension.begin(), [](const unsigned char i_c) { return static_cast<char>(std::tolower(i_c)); });
			return extension;
		}

		std::string Describe(const aiVector3D& i_position)
		{
			char text[96];
			std::snprintf(text, sizeof(text), "(%g, %g, %g)", i_position.x, i_position.y, i_position.z);
			return text;
		}
	}

	bool ImportModel(const std::string& i_path, const sImportOptions& i_options, cMeshBuilder& o_mesh, sImportSummary& o_summary,
		std::string& o_errorMessage)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(i_path, error))
		{
			o_errorMessage = std::filesystem::exists(i_path, error) ? "not a file" : "the file doesn't exist";
			return false;
		}
		sModelFiles files;
		if (!CheckModelFile(i_path, { .triangleCount = MaximumCount / 3 }, files, o_errorMessage))
		{
			return false;
		}
		Assimp::Importer importer;
		importer.SetIOHandler(MakeCheckedFileAccess(i_path, files).release());
		const aiScene* scene = importer.ReadFile(i_path, 0);
		if (scene == nullptr)
		{
			// The library's word for a file that none of its readers takes, a malformed one among them
			const std::string reason = importer.GetErrorString();
			if (reason.starts_with("No suitable reader found"))
			{
				const std::string extension = GetExtension(i_path);
				const char* const format = (extension == ".obj") ? "Wavefront OBJ" : ((extension == ".gltf") || (extension == ".glb")) ? "glTF 2.0" : "glTF 2.0 or Wavefront OBJ";
				o_errorMessage = std::string("the model can't be read: it is no well-formed ") + format + " file";
				return false;
			}
			o_errorMessage = "the model can't be read: " + reason;
			return false;
		}
		// Asked before the steps below, which call a model without faces broken
		std::size_t faceCount = 0;
		for (unsigned meshIndex = 0; meshIndex < scene->mNumMeshes; ++meshIndex)
		{
			faceCount += scene->mMeshes[meshIndex]->mNumFaces;
		}
		if (faceCount == 0)
		{
			o_errorMessage = NoTrianglesMessage;
			return false;
		}
		// Node transforms applied and the scene flattened into its meshes; every polygon cut into
		// triangles; indices out of range and the like refused
		scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_ValidateDataStructure);
		if (scene == nullptr)
		{
			o_errorMessage = std::string("the model can't be read: ") + importer.GetErrorString();
			return false;
		}

		std::vector<sVertex> vertices;
		std::vector<std::uint32_t> indices;
		std::map<tVertexKey, std::uint32_t> known;
		for (unsigned meshIndex = 0; meshIndex < scene->mNumMeshes; ++meshIndex)
		{
			const aiMesh& mesh = *scene->mMeshes[meshIndex];
			// White where the model gives no colour, as glTF's default material is
			sColor materialColor{ 255, 255, 255, 255 };
			if ((mesh.mMaterialIndex < scene->mNumMaterials)
				&& (!files.IsMaterialDefined(scene->mMaterials[mesh.mMaterialIndex]->GetName().C_Str()) || !GetMaterialColor(*scene->mMaterials[mesh.mMaterialIndex], materialColor)))
			{
				materialColor = { 255, 255, 255, 255 };
			}
			if (i_options.colour)
			{
				materialColor = *i_options.colour;
			}
			const bool hasVertexColors = mesh.HasVertexColors(0) && !i_options.colour;
			for (unsigned faceIndex = 0; faceIndex < mesh.mNumFaces; ++faceIndex)
			{
				const aiFace& face = mesh.mFaces[faceIndex];
				// Points and lines make no surface
				if (face.mNumIndices != 3)
				{
					continue;
				}
				std::uint32_t triangle[3];
				for (unsigned corner = 0; corner < 3; ++corner)
				{
					const unsigned source = face.mIndices[corner];
					const aiVector3D& position = mesh.mVertices[source];
					if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
					{
						o_errorMessage = "a vertex position is not a finite number: " + Describe(position) + " in mesh " + std::to_string(meshIndex)
							+ (mesh.mName.length > 0 ? (" (\"" + std::string(mesh.mName.C_Str()) + "\")") : std::string());
						return false;
					}
					sVertex vertex;
					vertex.position = i_options.isZUp ? sVector{ position.x, position.z, -position.y } : sVector{ position.x, position.y, position.z };
					// + 0 makes -0 (of a turned axis) 0, so that equal corners are one vertex
					vertex.position = vertex.position * i_options.scale + sVector{ 0.0f, 0.0f, 0.0f };
					if (!std::isfinite(vertex.position.x) || !std::isfinite(vertex.position.y) || !std::isfinite(vertex.position.z))
					{
						char scale[32];
						std::snprintf(scale, sizeof(scale), "%g", i_options.scale);
						o_errorMessage = "the position " + Describe(position) + " is beyond a float's range when scaled by " + scale;
						return false;
					}
					vertex.color = hasVertexColors ? ToColor(mesh.mColors[0][source]) : materialColor;
					const auto [entry, isNew] = known.emplace(MakeKey(vertex), static_cast<std::uint32_t>(vertices.size()));
					if (isNew)
					{
						vertices.push_back(vertex);
					}
					triangle[corner] = entry->second;
				}
				if (i_options.isWindingFlipped)
				{
					std::swap(triangle[1], triangle[2]);
				}
				indices.insert(indices.end(), triangle, triangle + 3);
			}
		}

		if (indices.empty())
		{
			o_errorMessage = NoTrianglesMessage;
			return false;
		}
		if (vertices.size() > MaximumCount)
		{
			o_errorMessage = "the model has " + std::to_string(vertices.size())
				+ " vertices, but a mesh file's 16-bit indices address at most 65535: split it into parts of at most 65535 vertices each "
				  "in the modelling program and import each part into a mesh file of its own (or reduce the model)";
			return false;
		}
		if (indices.size() > MaximumCount)
		{
			o_errorMessage = "the model has " + std::to_string(indices.size() / 3) + " triangles (" + std::to_string(indices.size())
				+ " indices), but a mesh file holds at most 65535 indices (21845 triangles): split it into parts of at most 21845 triangles each "
				  "in the modelling program and import each part into a mesh file of its own (or reduce the model)";
			return false;
		}

		o_mesh = cMeshBuilder{};
		for (const sVertex& vertex : vertices)
		{
			o_mesh.AddVertex(vertex.position, vertex.color);
		}
		for (std::size_t index = 0; index < indices.size(); index += 3)
		{
			o_mesh.AddTriangle(indices[index], indices[index + 1], indices[index + 2]);
		}
		o_summary = {};
		o_summary.textureCount = files.textureCount;
		o_summary.vertexCount = vertices.size();
		o_summary.triangleCount = indices.size() / 3;
		o_summary.minimum = o_summary.maximum = vertices.front().position;
		for (const sVertex& vertex : vertices)
		{
			o_summary.minimum = { std::min(o_summary.minimum.x, vertex.position.x), std::min(o_summary.minimum.y, vertex.position.y),
				std::min(o_summary.minimum.z, vertex.position.z) };
			o_summary.maximum = { std::max(o_summary.maximum.x, vertex.position.x), std::max(o_summary.maximum.y, vertex.position.y),
				std::max(o_summary.maximum.z, vertex.position.z) };
		}
		return true;
	}
}

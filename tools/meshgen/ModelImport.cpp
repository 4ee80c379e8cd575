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
#include <utility>
#include <vector>

namespace quellon::MeshGen
{
	namespace
	{
		// One mesh file's triangles, or with --split enough for models of many parts without letting a
		// node graph that copies its meshes many times over take the machine's memory
		sModelLimits MakeModelLimits(const bool i_isSplit)
		{
			sModelLimits limits;
			if (i_isSplit)
			{
				limits.triangleCount = 2'000'000;
				limits.isSplit = true;
			}
			return limits;
		}

		constexpr const char* NoTrianglesMessage = "the model has no triangles (no faces, or only points and lines)";

		// Alpha is linear in every format
		sColor ToColor(const aiColor4D& i_color, const bool i_isLinear)
		{
			const auto channel = [i_isLinear](const float i_value) { return ToByte(i_isLinear ? LinearToSrgb(i_value) : i_value); };
			return { channel(i_color.r), channel(i_color.g), channel(i_color.b), ToByte(i_color.a) };
		}

		// The material's base colour (glTF), else its diffuse colour (OBJ's Kd), else none: the
		// importers' stand-in material for a model without any has no colour of the model's
		bool GetMaterialColor(const aiMaterial& i_material, const bool i_isLinear, sColor& o_color)
		{
			aiString name;
			if ((i_material.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS) && (std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0))
			{
				return false;
			}
			aiColor4D color;
			if (i_material.Get(AI_MATKEY_BASE_COLOR, color) == aiReturn_SUCCESS)
			{
				o_color = ToColor(color, i_isLinear);
				return true;
			}
			aiColor3D diffuse;
			if (i_material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == aiReturn_SUCCESS)
			{
				float opacity = 1.0f;
				i_material.Get(AI_MATKEY_OPACITY, opacity);
				o_color = ToColor(aiColor4D(diffuse.r, diffuse.g, diffuse.b, opacity), i_isLinear);
				return true;
			}
			return false;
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

	bool ImportModel(const std::string& i_path, const sImportOptions& i_options, std::vector<cMeshBuilder>& o_parts, sImportSummary& o_summary,
		std::string& o_errorMessage)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(i_path, error))
		{
			o_errorMessage = std::filesystem::exists(i_path, error) ? "not a file" : "the file doesn't exist";
			return false;
		}
		sModelFiles files;
		if (!CheckModelFile(i_path, MakeModelLimits(i_options.geometry.isSplit), files, o_errorMessage))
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
		// Every polygon cut into triangles; indices out of range and the like refused. The node
		// transforms are applied below, where a mirroring node's triangles are turned.
		scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_ValidateDataStructure);
		if (scene == nullptr)
		{
			o_errorMessage = std::string("the model can't be read: ") + importer.GetErrorString();
			return false;
		}

		// glTF's colours are linear; the mesh file's 8-bit colours are sRGB, as OBJ's are taken to be
		const std::string extension = GetExtension(i_path);
		const bool isLinear = (extension == ".gltf") || (extension == ".glb");
		std::vector<sModelTriangle> triangles;
		// The nodes with their transforms from the root, without recursion (a deep tree can't
		// exhaust the stack)
		std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending;
		if (scene->mRootNode != nullptr)
		{
			pending.emplace_back(scene->mRootNode, scene->mRootNode->mTransformation);
		}
		while (!pending.empty())
		{
			const auto [node, transform] = pending.back();
			pending.pop_back();
			for (unsigned child = 0; child < node->mNumChildren; ++child)
			{
				pending.emplace_back(node->mChildren[child], transform * node->mChildren[child]->mTransformation);
			}
			// A mirror (a negative determinant) turns clockwise what was counter-clockwise
			const bool isMirrored = transform.Determinant() < 0.0f;
			for (unsigned reference = 0; reference < node->mNumMeshes; ++reference)
			{
				const unsigned meshIndex = node->mMeshes[reference];
				const aiMesh& mesh = *scene->mMeshes[meshIndex];
				// White where the model gives no colour, as glTF's default material is
				sColor materialColor{ 255, 255, 255, 255 };
				if ((mesh.mMaterialIndex < scene->mNumMaterials)
					&& (!files.IsMaterialDefined(scene->mMaterials[mesh.mMaterialIndex]->GetName().C_Str())
						|| !GetMaterialColor(*scene->mMaterials[mesh.mMaterialIndex], isLinear, materialColor)))
				{
					materialColor = { 255, 255, 255, 255 };
				}
				if (i_options.colour)
				{
					materialColor = *i_options.colour;
				}
				const bool hasVertexColors = mesh.HasVertexColors(0) && !i_options.colour;
				// The library reads RGB colours (glTF's VEC3) with an alpha of 0; an all-transparent
				// mesh is nothing a model means, so that is read as opaque
				const bool isOpaque = hasVertexColors && std::all_of(mesh.mColors[0], mesh.mColors[0] + mesh.mNumVertices, [](const aiColor4D& i_color) { return i_color.a == 0.0f; });
				for (unsigned faceIndex = 0; faceIndex < mesh.mNumFaces; ++faceIndex)
				{
					const aiFace& face = mesh.mFaces[faceIndex];
					// Points and lines make no surface
					if (face.mNumIndices != 3)
					{
						continue;
					}
					sModelTriangle triangle;
					for (unsigned corner = 0; corner < 3; ++corner)
					{
						const unsigned source = face.mIndices[isMirrored ? (3 - corner) % 3 : corner];
						const aiVector3D position = transform * mesh.mVertices[source];
						if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
						{
							o_errorMessage = "a vertex position is not a finite number: " + Describe(position) + " in mesh " + std::to_string(meshIndex)
								+ (mesh.mName.length > 0 ? (" (\"" + std::string(mesh.mName.C_Str()) + "\")") : std::string());
							return false;
						}
						triangle.corners[corner] = { position.x, position.y, position.z };
						if (hasVertexColors)
						{
							aiColor4D color = mesh.mColors[0][source];
							color.a = isOpaque ? 1.0f : color.a;
							triangle.colours[corner] = ToColor(color, isLinear);
						}
						else
						{
							triangle.colours[corner] = materialColor;
						}
					}
					triangles.push_back(triangle);
				}
			}
		}
		if (triangles.empty())
		{
			o_errorMessage = NoTrianglesMessage;
			return false;
		}
		sGeometryResult result;
		if (!MakeMeshes(std::move(triangles), i_options.geometry, result, o_errorMessage))
		{
			return false;
		}
		o_parts = std::move(result.parts);
		o_summary = {};
		o_summary.vertexCount = result.vertexCount;
		o_summary.triangleCount = result.triangleCount;
		o_summary.droppedCount = result.droppedCount;
		o_summary.minimum = result.minimum;
		o_summary.maximum = result.maximum;
		o_summary.textureCount = files.textureCount;
		return true;
	}
}

#include "Engine/Foundation/FileReplacement.h"
#include "tools/meshgen/BoardMeshes.h"
#include "tools/meshgen/ModelFileChecks.h"
#include "tools/meshgen/ModelImport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	using namespace quellon::MeshGen;

	void PrintUsage(std::FILE* const o_stream, const char* const i_program)
	{
		std::fprintf(o_stream,
			"Usage: %s <output directory>\n"
			"         writes the board's meshes into the directory\n"
			"       %s import MODEL OUT.mesh [--scale S] [--up y|z] [--flip-winding] [--colour RRGGBB]\n"
			"         imports a glTF 2.0 (.gltf with its buffers, .glb) or Wavefront OBJ (.obj with its .mtl) model\n"
			"         as one mesh: node transforms applied, polygons triangulated, meshes merged; each vertex's colour\n"
			"         is its vertex colour, else its material's base or diffuse colour, else white\n"
			"         --scale S        multiplies every position by S (after --up)\n"
			"         --up y|z         the model's up axis (default y, the engine's); z turns (x, y, z) into (x, z, -y)\n"
			"         --flip-winding   for models whose front faces are clockwise\n"
			"         --colour RRGGBB  every vertex in this colour instead (hexadecimal red, green, blue)\n",
			i_program, i_program);
	}

	bool ParseColour(const std::string_view i_text, sColor& o_colour)
	{
		if ((i_text.size() != 6) || (i_text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos))
		{
			return false;
		}
		const unsigned long value = std::strtoul(std::string(i_text).c_str(), nullptr, 16);
		o_colour = { static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 255 };
		return true;
	}

	int Import(const char* const i_program, const std::vector<std::string>& i_arguments)
	{
		std::vector<std::string> files;
		sImportOptions options;
		for (std::size_t index = 0; index < i_arguments.size(); ++index)
		{
			const std::string& argument = i_arguments[index];
			const bool hasValue = index + 1 < i_arguments.size();
			if ((argument == "--scale") && hasValue)
			{
				const std::string& text = i_arguments[++index];
				char* end = nullptr;
				options.scale = std::strtof(text.c_str(), &end);
				if (text.empty() || (*end != '\0') || !std::isfinite(options.scale) || (options.scale == 0.0f))
				{
					std::fprintf(stderr, "%s import: --scale wants a finite number other than 0, not \"%s\"\n", i_program, text.c_str());
					return 2;
				}
			}
			else if ((argument == "--up") && hasValue)
			{
				const std::string& axis = i_arguments[++index];
				if ((axis != "y") && (axis != "z"))
				{
					std::fprintf(stderr, "%s import: --up wants y or z, not \"%s\"\n", i_program, axis.c_str());
					return 2;
				}
				options.isZUp = axis == "z";
			}
			else if ((argument == "--colour") && hasValue)
			{
				options.colour.emplace();
				if (!ParseColour(i_arguments[++index], *options.colour))
				{
					std::fprintf(stderr, "%s import: --colour wants six hexadecimal digits RRGGBB, not \"%s\"\n", i_program, i_arguments[index].c_str());
					return 2;
				}
			}
			else if (argument == "--flip-winding")
			{
				options.isWindingFlipped = true;
			}
			else if (argument.starts_with("--"))
			{
				std::fprintf(stderr, "%s import: unknown option or option without its value: %s\n", i_program, argument.c_str());
				return 2;
			}
			else
			{
				files.push_back(argument);
			}
		}
		if (files.size() != 2)
		{
			PrintUsage(stderr, i_program);
			return 2;
		}
		const std::string& model = files[0];
		const std::string& output = files[1];
		cMeshBuilder mesh;
		sImportSummary summary;
		std::string errorMessage;
		std::vector<std::uint8_t> bytes;
		// Before the work, so that a refusal comes at once
		std::string pathToReplace;
		if (!CheckOutputPath(model, output, pathToReplace, errorMessage))
		{
			std::fprintf(stderr, "%s\n", errorMessage.c_str());
			return 1;
		}
		if (!ImportModel(model, options, mesh, summary, errorMessage) || !mesh.Serialize(bytes, errorMessage))
		{
			std::fprintf(stderr, "%s: %s\n", model.c_str(), errorMessage.c_str());
			return 1;
		}
		// The tools' one way to replace a file: whole or not at all, its mode kept, read-only refused
		if (quellon::Files::ReplaceWholeFile(pathToReplace.c_str(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &errorMessage).IsFailure())
		{
			std::fprintf(stderr, "%s\n", errorMessage.c_str());
			return 1;
		}
		if (summary.textureCount > 0)
		{
			std::fprintf(stderr, "%s: note: %zu texture%s not read (a mesh file holds a colour per vertex)\n", model.c_str(), summary.textureCount,
				(summary.textureCount == 1) ? " is" : "s are");
		}
		std::printf("%s -> %s: %zu vertices, %zu triangles, bounds (%g, %g, %g) to (%g, %g, %g)\n", model.c_str(), output.c_str(), summary.vertexCount,
			summary.triangleCount, summary.minimum.x, summary.minimum.y, summary.minimum.z, summary.maximum.x, summary.maximum.y, summary.maximum.z);
		return 0;
	}
}

// meshgen <directory>: writes the board's .mesh files into the directory, creating it when needed.
// meshgen import MODEL OUT.mesh [options]: a model of the user's own as a mesh file.
int main(int i_argumentCount, char** i_arguments)
{
	const char* const program = (i_argumentCount > 0) ? i_arguments[0] : "meshgen";
	if ((i_argumentCount == 2) && ((std::strcmp(i_arguments[1], "--help") == 0) || (std::strcmp(i_arguments[1], "-h") == 0)))
	{
		PrintUsage(stdout, program);
		return 0;
	}
	if ((i_argumentCount > 2) && (std::strcmp(i_arguments[1], "import") == 0))
	{
		return Import(program, std::vector<std::string>(i_arguments + 2, i_arguments + i_argumentCount));
	}
	if (i_argumentCount != 2)
	{
		PrintUsage(stderr, program);
		return 2;
	}
	const std::filesystem::path directory(i_arguments[1]);
	std::error_code error;
	std::filesystem::create_directories(directory, error);
	if (error)
	{
		std::fprintf(stderr, "The directory %s couldn't be created: %s\n", directory.string().c_str(), error.message().c_str());
		return 1;
	}
	std::string errorMessage;
	if (!quellon::MeshGen::WriteBoardMeshes(directory, errorMessage))
	{
		std::fprintf(stderr, "%s\n", errorMessage.c_str());
		return 1;
	}
	return 0;
}

/*
 * Command line front end with two jobs: importing a model as one or more mesh files, and writing
 * the board's meshes into a directory. main picks the job from the first argument. Import reads
 * its options, checks the output path, loads the model, serializes the parts and only then
 * replaces files, ending with a summary and a hint about leftover parts. The exit code is 0 for
 * success and for help, 1 when the work fails and 2 for a wrong command line.
 */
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

	// Named as installed, whatever path started it
	constexpr const char* Program = "quellon-meshgen";

	// The caller picks the stream: standard output when help was asked for, standard error when
	// the command line was wrong.
	void PrintUsage(std::FILE* const o_stream)
	{
		std::fprintf(o_stream,
			"Usage: quellon-meshgen import MODEL OUT.mesh [options]\n"
			"         imports a glTF 2.0 (.gltf with its buffers, .glb) or Wavefront OBJ (.obj with its .mtl) model\n"
			"         as one mesh: node transforms applied, polygons triangulated, meshes merged; each vertex's colour\n"
			"         is its vertex colour, else its material's base or diffuse colour, else white (glTF's linear\n"
			"         colours turned into sRGB), lit by a light from the upper left front; triangles without area are\n"
			"         left out\n"
			"         --scale S            multiplies every position by S (after --up); a negative S mirrors the model\n"
			"         --up y|z             the model's up axis (default y, the engine's); z turns (x, y, z) into (x, z, -y)\n"
			"         --center             moves the middle of the model's bounds to the origin\n"
			"         --fit SIZE           scales the model so that its largest extent is SIZE\n"
			"         --flip-winding       for models whose front faces are clockwise\n"
			"         --colour RRGGBB      every vertex in this colour instead (hexadecimal red, green, blue), then lit\n"
			"         --light X,Y,Z        the direction the light comes from (default -0.4,0.6,0.7)\n"
			"         --no-light           the colours as they are, unlit\n"
			"         --split              a model too big for one mesh file (21845 triangles, 65535 vertices) as\n"
			"                              OUT.0.mesh, OUT.1.mesh, ...\n"
			"       quellon-meshgen DIRECTORY\n"
			"         writes the demonstration board's meshes into DIRECTORY (for quellon's own data)\n");
	}

	// "X,Y,Z", not all zero
	bool ParseDirection(const std::string& i_text, sVector& o_direction)
	{
		float values[3];
		const char* next = i_text.c_str();
		for (int axis = 0; axis < 3; ++axis)
		{
			char* end = nullptr;
			values[axis] = std::strtof(next, &end);
			// Each number must be finite and end exactly at its separator, a comma after the first
			// two and the end of the text after the third. An empty field, as in "1,,2", leaves
			// end at next and is refused.
			if ((end == next) || !std::isfinite(values[axis]) || (*end != ((axis < 2) ? ',' : '\0')))
			{
				return false;
			}
			next = end + 1;
		}
		o_direction = { values[0], values[1], values[2] };
		// A direction without length can't be normalized, so "0,0,0" is refused here.
		return Length(o_direction) > 0.0f;
	}

	// OUT.mesh's part N is OUT.N.mesh
	std::string GetPartPath(const std::string& i_output, const std::size_t i_part)
	{
		const std::filesystem::path path(i_output);
		// Only the last extension is split off: part 1 of out/a.b.mesh is out/a.b.1.mesh.
		return (path.parent_path() / (path.stem().string() + "." + std::to_string(i_part) + path.extension().string())).string();
	}

	bool ParseColour(const std::string_view i_text, sColor& o_colour)
	{
		// This test has to come first, because strtoul alone would also take leading spaces, a
		// sign or a 0x prefix.
		if ((i_text.size() != 6) || (i_text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos))
		{
			return false;
		}
		const unsigned long value = std::strtoul(std::string(i_text).c_str(), nullptr, 16);
		// The casts keep the lowest eight bits of each shifted value: FF8000 gives 255, 128 and 0.
		o_colour = { static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 255 };
		return true;
	}

	// Parts of an earlier import into the same OUT that this one didn't replace: an application
	// that draws every part it finds (the template does) would draw them too, or in OUT's place
	void TellOfLeftoverParts(const std::string& i_output, const std::size_t i_writtenParts)
	{
		std::error_code error;
		// Parts are numbered from 0, so the first one not written now has the number
		// i_writtenParts. The search stops at the first gap or at a path that can't be queried,
		// and nothing is deleted.
		std::size_t end = i_writtenParts;
		while (std::filesystem::exists(GetPartPath(i_output, end), error))
		{
			++end;
		}
		if (end == i_writtenParts)
		{
			return;
		}
		const std::string first = GetPartPath(i_output, i_writtenParts), last = GetPartPath(i_output, end - 1);
		const bool isOne = end - i_writtenParts == 1;
		// With 3 parts written and parts 3 and 4 still there, end is 5 and the two names are
		// joined by "and"; from three leftovers on, only the first and last are named, with "to"
		// between them.
		const std::string files = isOne ? first : (first + ((end - i_writtenParts == 2) ? " and " : " to ") + last);
		const std::string drawn = (i_writtenParts == 0) ? ("instead of " + i_output) : std::string("with these");
		std::printf("%s %s left from an earlier import with --split; an application that draws every part it finds (as the template does) "
					"draws %s %s: delete %s if %s not wanted\n",
			files.c_str(), isOne ? "is" : "are", isOne ? "it" : "them", drawn.c_str(), isOne ? "it" : "them", isOne ? "it is" : "they are");
	}

	// Takes the arguments after the word import and returns the exit code. Options and the two
	// file names may come in any order, and a repeated option overrides its earlier value.
	int Import(const std::vector<std::string>& i_arguments)
	{
		std::vector<std::string> files;
		sImportOptions options;
		sGeometryOptions& geometry = options.geometry;
		for (std::size_t index = 0; index < i_arguments.size(); ++index)
		{
			const std::string& argument = i_arguments[index];
			// An option that needs a value but stands last matches none of the value branches and
			// ends up in the one for unknown options, whose message covers both cases.
			const bool hasValue = index + 1 < i_arguments.size();
			if ((argument == "--help") || (argument == "-h"))
			{
				PrintUsage(stdout);
				return 0;
			}
			else if ((argument == "--scale") && hasValue)
			{
				const std::string& text = i_arguments[++index];
				char* end = nullptr;
				geometry.scale = std::strtof(text.c_str(), &end);
				// strtof stops at the first character it can't use, so checking for the end of the
				// text refuses "2x". Zero is refused because it would collapse the model into a
				// point; negative values are let through.
				if (text.empty() || (*end != '\0') || !std::isfinite(geometry.scale) || (geometry.scale == 0.0f))
				{
					std::fprintf(stderr, "%s import: --scale wants a finite number other than 0, not \"%s\"\n", Program, text.c_str());
					return 2;
				}
			}
			else if ((argument == "--fit") && hasValue)
			{
				const std::string& text = i_arguments[++index];
				char* end = nullptr;
				const float size = std::strtof(text.c_str(), &end);
				// Unlike --scale, this refuses negative sizes, since it sets an extent.
				if (text.empty() || (*end != '\0') || !std::isfinite(size) || !(size > 0.0f))
				{
					std::fprintf(stderr, "%s import: --fit wants a size greater than 0, not \"%s\"\n", Program, text.c_str());
					return 2;
				}
				geometry.fitSize = size;
			}
			else if ((argument == "--up") && hasValue)
			{
				const std::string& axis = i_arguments[++index];
				if ((axis != "y") && (axis != "z"))
				{
					std::fprintf(stderr, "%s import: --up wants y or z, not \"%s\"\n", Program, axis.c_str());
					return 2;
				}
				geometry.isZUp = axis == "z";
			}
			else if ((argument == "--colour") && hasValue)
			{
				// The colour must exist before ParseColour can write into it. A failure ends the
				// import, so the default put here is never used.
				options.colour.emplace();
				if (!ParseColour(i_arguments[++index], *options.colour))
				{
					// The condition above has already moved the index on, so this names the value
					// and not the option.
					std::fprintf(stderr, "%s import: --colour wants six hexadecimal digits RRGGBB, not \"%s\"\n", Program, i_arguments[index].c_str());
					return 2;
				}
			}
			else if ((argument == "--light") && hasValue)
			{
				sVector direction;
				if (!ParseDirection(i_arguments[++index], direction))
				{
					std::fprintf(stderr, "%s import: --light wants the direction the light comes from as X,Y,Z (not all 0), not \"%s\"\n", Program,
						i_arguments[index].c_str());
					return 2;
				}
				geometry.toLight = direction;
			}
			else if (argument == "--no-light")
			{
				// --light and --no-light set the same field, so the later of the two counts.
				geometry.toLight.reset();
			}
			else if (argument == "--center")
			{
				geometry.isCentred = true;
			}
			else if (argument == "--split")
			{
				geometry.isSplit = true;
			}
			else if (argument == "--flip-winding")
			{
				geometry.isWindingFlipped = true;
			}
			else if (argument.starts_with("--"))
			{
				std::fprintf(stderr, "%s import: unknown option or option without its value: %s (%s import --help lists them)\n", Program, argument.c_str(), Program);
				return 2;
			}
			else
			{
				files.push_back(argument);
			}
		}
		if (files.size() != 2)
		{
			PrintUsage(stderr);
			return 2;
		}
		const std::string& model = files[0];
		const std::string& output = files[1];
		std::vector<cMeshBuilder> parts;
		sImportSummary summary;
		std::string errorMessage;
		// Before the work, so that a refusal comes at once
		std::string pathToReplace;
		// Besides refusing early, this fills in pathToReplace, which the write loop uses as it
		// stands when there is a single part.
		if (!CheckOutputPath(model, output, pathToReplace, errorMessage))
		{
			std::fprintf(stderr, "%s\n", errorMessage.c_str());
			return 1;
		}
		if (!ImportModel(model, options, parts, summary, errorMessage))
		{
			std::fprintf(stderr, "%s: %s\n", model.c_str(), errorMessage.c_str());
			return 1;
		}
		// Every part is serialized before the first file is touched, so a mesh that doesn't fit
		// the format leaves earlier output as it was.
		std::vector<std::vector<std::uint8_t>> images(parts.size());
		for (std::size_t part = 0; part < parts.size(); ++part)
		{
			if (!parts[part].Serialize(images[part], errorMessage))
			{
				std::fprintf(stderr, "%s: %s\n", model.c_str(), errorMessage.c_str());
				return 1;
			}
		}
		std::string written;
		for (std::size_t part = 0; part < parts.size(); ++part)
		{
			const std::string path = (parts.size() == 1) ? output : GetPartPath(output, part);
			// The tools' one way to replace a file: whole or not at all, its mode kept, read-only refused
			if (((parts.size() > 1) && !CheckOutputPath(model, path, pathToReplace, errorMessage))
				|| quellon::Files::ReplaceWholeFile(pathToReplace.c_str(), images[part].data(), static_cast<std::uint32_t>(images[part].size()), &errorMessage).IsFailure())
			{
				std::fprintf(stderr, "%s\n", errorMessage.c_str());
				return 1;
			}
			// Builds the text for the summary as the loop goes: one path, "A and B" for two parts,
			// or "first to last" for more, where each round puts in a later last part.
			written = (part == 0) ? path : (parts.size() == 2) ? (written + " and " + path) : (GetPartPath(output, 0) + " to " + path);
		}
		if (geometry.scale < 0.0f)
		{
			std::printf("%s: the negative scale mirrors the model, so its triangles were turned to keep their fronts outside\n", model.c_str());
		}
		if (summary.droppedCount > 0)
		{
			std::printf("%s: %zu of its triangles have no area after the transforms and were left out\n", model.c_str(), summary.droppedCount);
		}
		if (summary.textureCount > 0)
		{
			// Textures left unread are no failure: the note goes to standard error and the exit
			// code stays 0.
			std::fprintf(stderr, "%s: note: %zu texture%s not read (a mesh file holds a colour per vertex)\n", model.c_str(), summary.textureCount,
				(summary.textureCount == 1) ? " is" : "s are");
		}
		const std::string partCount = (parts.size() > 1) ? (" (" + std::to_string(parts.size()) + " parts)") : std::string();
		std::printf("%s -> %s%s: %zu vertices, %zu triangles, bounds (%g, %g, %g) to (%g, %g, %g)\n", model.c_str(), written.c_str(), partCount.c_str(),
			summary.vertexCount, summary.triangleCount, summary.minimum.x, summary.minimum.y, summary.minimum.z, summary.maximum.x, summary.maximum.y,
			summary.maximum.z);
		// After a single file no numbered part belongs to this import, so the search starts at 0;
		// after a split it starts behind the last part written.
		TellOfLeftoverParts(output, (parts.size() == 1) ? 0 : parts.size());
		return 0;
	}
}

// quellon-meshgen import MODEL OUT.mesh [options]: a model of the user's own as a mesh file.
// quellon-meshgen DIRECTORY: writes the board's .mesh files into the directory, creating it when needed.
int main(int i_argumentCount, char** i_arguments)
{
	if ((i_argumentCount == 2) && ((std::strcmp(i_arguments[1], "--help") == 0) || (std::strcmp(i_arguments[1], "-h") == 0)))
	{
		PrintUsage(stdout);
		return 0;
	}
	// This comes before the directory case, so a directory called import has to be given as
	// ./import. With nothing after the word, Import gets an empty list and answers with the usage
	// text.
	if ((i_argumentCount >= 2) && (std::strcmp(i_arguments[1], "import") == 0))
	{
		return Import(std::vector<std::string>(i_arguments + 2, i_arguments + i_argumentCount));
	}
	// The count is tested first, so the argument is read only when it exists. A leading dash is
	// refused so that a mistyped option doesn't become a directory.
	if ((i_argumentCount != 2) || (i_arguments[1][0] == '-'))
	{
		PrintUsage(stderr);
		return 2;
	}
	const std::filesystem::path directory(i_arguments[1]);
	std::error_code error;
	std::filesystem::create_directories(directory, error);
	// The error code is tested and not the return value, which is also false when the directory
	// already exists.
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

#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// What the model library is given to read, checked before it reads a byte: it trusts its input
// (endless recursion on deep JSON, a copy of a node for every path through a node graph, buffers
// read from wherever a URI points), so a hostile or broken model is refused here with the reason.
namespace quellon::MeshGen
{
	struct sModelLimits
	{
		// Triangles of the whole scene once every node is flattened (a node listed twice counts twice)
		std::size_t triangleCount = 21845;
		// Whether the triangles may go into several mesh files (the message's advice)
		bool isSplit = false;
		// Nodes the flattening makes, and how deep they nest
		std::size_t nodeCount = 100000;
		std::size_t nodeDepth = 1000;
		// Arrays and objects inside each other in a glTF's JSON
		std::size_t jsonDepth = 512;
		// A glTF's buffers together
		std::size_t bufferBytes = std::size_t{ 1 } << 30;
	};

	struct sModelFiles
	{
		bool isObj = false;
		// The files the model reads besides itself (its buffers, its material libraries), each as
		// the library will open it and with its links resolved
		std::vector<std::filesystem::path> companions;
		// Images (glTF) or texture maps (OBJ's map_ lines): a mesh file has no place for them
		std::size_t textureCount = 0;
		// An OBJ as the library is to read it: every mtllib line names the one library made of all
		// the libraries it names, in their order (a name with a space in it is one file)
		std::string objText, materialText;
		// The materials those libraries define: the library makes one of its grey for a usemtl of any
		// other name, where the model has no colour (white)
		std::set<std::string> materialNames;

		// False for an OBJ's material of that name that no library defines
		bool IsMaterialDefined(const std::string& i_name) const { return !isObj || materialNames.contains(i_name); }
	};
	// The name the combined material library goes by
	extern const char* const CombinedMaterialLibraryName;

	// False with the reason (which doesn't name the model: the caller does)
	bool CheckModelFile(const std::string& i_path, const sModelLimits& i_limits, sModelFiles& o_files, std::string& o_errorMessage);

	// An output that would overwrite the model or a file it reads (by its path, through a link, or
	// as the same file under another name) is refused, as is one that is no regular file: a device
	// or a FIFO is never replaced by a mesh file, and a FIFO without a reader would wait forever.
	// o_pathToReplace is the path itself, or for a link the file it names (its links resolved), so
	// that, as with cp, the link stays and the file behind it takes the mesh; a link to nothing is
	// refused.
	bool CheckOutputPath(const std::string& i_modelPath, const std::string& i_outputPath, std::string& o_pathToReplace, std::string& o_errorMessage);
}

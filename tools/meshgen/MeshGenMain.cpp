/*
 * Takes one argument as the output directory, makes sure it exists and has the board meshes
 * written there. It returns 2 for wrong usage, 1 for a failure and 0 for success.
 */
#include "tools/meshgen/BoardMeshes.h"

#include <cstdio>
#include <filesystem>
#include <string>

// meshgen <directory>: writes the board's .mesh files into the directory, creating it when needed
int main(int i_argumentCount, char** i_arguments)
{
	if (i_argumentCount != 2)
	{
		std::fprintf(stderr, "Usage: %s <output directory>\n", (i_argumentCount > 0) ? i_arguments[0] : "meshgen");
		return 2;
	}
	const std::filesystem::path directory(i_arguments[1]);
	std::error_code error;
	// A directory that already exists sets no error, so a second run carries on.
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

#include "tools/icongen/IconFiles.h"

#include <cstdio>
#include <filesystem>
#include <string>

// icongen <path of the .ico file> <resource directory>: writes the icon file and the icon tables
// (Icons.h, Icons.cpp), creating the directories when needed.
// icongen --theme <directory>: writes the PNGs that an installed program puts into the hicolor theme
int main(int i_argumentCount, char** i_arguments)
{
	if (i_argumentCount != 3)
	{
		std::fprintf(stderr, "Usage: %s <icon file> <resource directory>\n       %s --theme <directory>\n",
			(i_argumentCount > 0) ? i_arguments[0] : "icongen", (i_argumentCount > 0) ? i_arguments[0] : "icongen");
		return 2;
	}
	if (std::string(i_arguments[1]) == "--theme")
	{
		std::string errorMessage;
		if (!quellon::IconGen::WriteThemeIcons(i_arguments[2], "quellon", errorMessage))
		{
			std::fprintf(stderr, "%s\n", errorMessage.c_str());
			return 1;
		}
		return 0;
	}
	const std::filesystem::path icoPath(i_arguments[1]);
	const std::filesystem::path resourceDirectory(i_arguments[2]);
	std::error_code error;
	if (icoPath.has_parent_path())
	{
		std::filesystem::create_directories(icoPath.parent_path(), error);
	}
	if (!error)
	{
		std::filesystem::create_directories(resourceDirectory, error);
	}
	if (error)
	{
		std::fprintf(stderr, "The output directories couldn't be created: %s\n", error.message().c_str());
		return 1;
	}
	std::string errorMessage;
	if (!quellon::IconGen::WriteIconAssets(icoPath, resourceDirectory, errorMessage))
	{
		std::fprintf(stderr, "%s\n", errorMessage.c_str());
		return 1;
	}
	return 0;
}

#include "tools/icongen/IconFiles.h"

#include <cstdio>
#include <filesystem>
#include <string>

// icongen <path of the .ico file>: writes the icon file (the build makes the program's icon tables
// from it), creating its directory when needed.
// icongen --theme <directory>: writes the PNGs that an installed program puts into the hicolor theme
int main(int i_argumentCount, char** i_arguments)
{
	const bool isTheme = (i_argumentCount == 3) && (std::string(i_arguments[1]) == "--theme");
	if ((i_argumentCount != 2) && !isTheme)
	{
		std::fprintf(stderr, "Usage: %s <icon file>\n       %s --theme <directory>\n",
			(i_argumentCount > 0) ? i_arguments[0] : "icongen", (i_argumentCount > 0) ? i_arguments[0] : "icongen");
		return 2;
	}
	if (isTheme)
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
	if (icoPath.has_parent_path())
	{
		std::error_code error;
		std::filesystem::create_directories(icoPath.parent_path(), error);
		if (error)
		{
			std::fprintf(stderr, "The output directory couldn't be created: %s\n", error.message().c_str());
			return 1;
		}
	}
	std::string errorMessage;
	if (!quellon::IconGen::WriteIconFile(icoPath, errorMessage))
	{
		std::fprintf(stderr, "%s\n", errorMessage.c_str());
		return 1;
	}
	return 0;
}

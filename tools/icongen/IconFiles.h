#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The icon's forms: a .ico file (the Windows resource script embeds it, and the build makes the
// program's icon tables from it) and PNGs for the desktop's icon theme
namespace quellon::IconGen
{
	struct sIconImage
	{
		std::uint32_t size = 0;
		std::vector<std::uint32_t> argb;
	};

	// Every size of iconSizes, painted
	std::vector<sIconImage> PaintIconImages();

	// An icon directory with one 32-bit image per entry: the 256-pixel image as PNG, the others as
	// bitmaps with their AND mask
	std::vector<std::uint8_t> BuildIcoFile(const std::vector<sIconImage>& i_images);

	bool WriteIconFile(const std::filesystem::path& i_icoPath, std::string& o_errorMessage);
	// Writes every size as a PNG in an icon theme's layout, <directory>/<N>x<N>/apps/<name>.png,
	// the way a desktop looks icons up
	bool WriteThemeIcons(const std::filesystem::path& i_directory, const std::string& i_name, std::string& o_errorMessage);
}

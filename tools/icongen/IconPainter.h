#pragma once

#include <cstdint>
#include <vector>

// The program's icon: a porcelain teapot over a dark rounded square, with the four inputs'
// colours in a bar beneath it
namespace quellon::IconGen
{
	inline constexpr std::uint16_t iconGroupIdentifier = 101;
	inline constexpr std::uint32_t iconSizes[] = { 16, 24, 32, 48, 256 };

	// i_size * i_size pixels, row by row from the top, as 0xAARRGGBB (not premultiplied)
	std::vector<std::uint32_t> PaintIcon(std::uint32_t i_size);
}

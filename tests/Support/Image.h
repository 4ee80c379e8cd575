#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quellon::TestSupport
{
	struct sColor
	{
		std::uint8_t red = 0, green = 0, blue = 0;
		bool operator==(const sColor&) const = default;
	};

	// Pixels read back from a window: rows from the top, 3 bytes (red, green, blue) per pixel
	struct sImage
	{
		std::uint32_t width = 0, height = 0;
		std::vector<std::uint8_t> rgb;

		sColor At(std::uint32_t i_x, std::uint32_t i_y) const;
		// How many pixels are within i_tolerance of the colour in each channel
		std::size_t CountPixelsNear(sColor i_color, std::uint8_t i_tolerance) const;
		// How many different colours the image holds (a blank window has one)
		std::size_t CountDistinctColors() const;
	};

	// An 8-bit RGB PNG (stored, uncompressed deflate blocks); false when the file can't be written
	bool SavePng(const sImage& i_image, const std::string& i_path);
}

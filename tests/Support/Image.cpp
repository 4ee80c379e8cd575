/*
 * Looks up and counts pixels in a tightly packed RGB buffer, and writes such a buffer to disk as a
 * PNG.
 */
#include "tests/Support/Image.h"

#include "tools/imagefiles/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace quellon::TestSupport
{
	sColor sImage::At(const std::uint32_t i_x, const std::uint32_t i_y) const
	{
		// Rows follow each other without padding: at width 4, pixel (1, 2) starts at byte (2 * 4 +
		// 1) * 3 = 27. Both coordinates must lie inside the image.
		const std::size_t index = (std::size_t{ i_y } * width + i_x) * 3;
		return { rgb[index], rgb[index + 1], rgb[index + 2] };
	}

	std::size_t sImage::CountPixelsNear(const sColor i_color, const std::uint8_t i_tolerance) const
	{
		std::size_t count = 0;
		for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
		{
			// The bytes are widened to int before subtracting, so differences can be negative. The
			// limit is inclusive: 100 with tolerance 5 accepts 95 to 105.
			if ((std::abs(rgb[i] - i_color.red) <= i_tolerance) && (std::abs(rgb[i + 1] - i_color.green) <= i_tolerance)
				&& (std::abs(rgb[i + 2] - i_color.blue) <= i_tolerance))
			{
				++count;
			}
		}
		return count;
	}

	std::size_t sImage::CountDistinctColors() const
	{
		std::unordered_set<std::uint32_t> colors;
		for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
		{
			colors.insert((std::uint32_t{ rgb[i] } << 16) | (std::uint32_t{ rgb[i + 1] } << 8) | rgb[i + 2]);
		}
		return colors.size();
	}

	bool SavePng(const sImage& i_image, const std::string& i_path)
	{
		// The loop below reads 3 bytes for each pixel, so the buffer has to match the dimensions
		// exactly.
		if ((i_image.width == 0) || (i_image.height == 0) || (i_image.rgb.size() != std::size_t{ i_image.width } * i_image.height * 3))
		{
			return false;
		}
		std::vector<std::uint32_t> argb(std::size_t{ i_image.width } * i_image.height);
		for (std::size_t i = 0; i < argb.size(); ++i)
		{
			argb[i] = 0xFF000000u | (std::uint32_t{ i_image.rgb[3 * i] } << 16) | (std::uint32_t{ i_image.rgb[3 * i + 1] } << 8) | i_image.rgb[3 * i + 2];
		}
		const std::vector<std::uint8_t> file = ImageFiles::EncodePng(argb.data(), i_image.width, i_image.height, ImageFiles::eChannels::Rgb);

		std::FILE* const stream = std::fopen(i_path.c_str(), "wb");
		if (!stream)
		{
			return false;
		}
		const bool isWritten = std::fwrite(file.data(), 1, file.size(), stream) == file.size();
		// fclose stands first so that it runs even after a short write; its own failure can mean
		// that buffered bytes were lost.
		return (std::fclose(stream) == 0) && isWritten;
	}
}

#pragma once

#include <cstdint>
#include <vector>

// PNG images without a compression library: the image data goes into stored (uncompressed)
// deflate blocks, which every PNG reader accepts
namespace quellon::ImageFiles
{
	enum class eChannels : std::uint8_t
	{
		Rgba,
		Rgb,    // alpha dropped: for opaque images such as screenshots
	};

	// i_argb: i_width * i_height pixels, row by row from the top, as 0xAARRGGBB (not premultiplied)
	std::vector<std::uint8_t> EncodePng(const std::uint32_t* i_argb, std::uint32_t i_width, std::uint32_t i_height, eChannels i_channels = eChannels::Rgba);

	std::uint32_t Crc32(const std::uint8_t* i_data, std::size_t i_size, std::uint32_t i_crc = 0);
	std::uint32_t Adler32(const std::uint8_t* i_data, std::size_t i_size);
}

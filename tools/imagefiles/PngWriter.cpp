/*
 * Builds a complete PNG in memory from 0xAARRGGBB pixels. EncodePng lays out the raw rows, wraps
 * them in a zlib stream and places that between the header and end chunks. Two checksums are
 * involved: Adler-32 covers the raw rows and closes the zlib stream, while CRC-32 closes each
 * chunk. PNG fields and both checksums are big-endian, but the lengths of the stored blocks are
 * little-endian.
 */
#include "tools/imagefiles/PngWriter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quellon::ImageFiles
{
	namespace
	{
		void AppendU32BigEndian(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			for (int shift = 24; shift >= 0; shift -= 8)
			{
				io_bytes.push_back(static_cast<std::uint8_t>((i_value >> shift) & 0xFFu));
			}
		}

		// The length counts the data alone, while the CRC covers type and data, hence the
		// remembered typeStart. i_type must have exactly four characters.
		void AppendChunk(std::vector<std::uint8_t>& io_png, const std::string_view i_type, const std::vector<std::uint8_t>& i_data)
		{
			AppendU32BigEndian(io_png, static_cast<std::uint32_t>(i_data.size()));
			const std::size_t typeStart = io_png.size();
			io_png.insert(io_png.end(), i_type.begin(), i_type.end());
			io_png.insert(io_png.end(), i_data.begin(), i_data.end());
			AppendU32BigEndian(io_png, Crc32(io_png.data() + typeStart, io_png.size() - typeStart));
		}
	}

	// Passing an earlier result as i_crc continues it: the inversion on entry undoes the one on
	// exit, so two pieces in turn give the same value as both joined.
	std::uint32_t Crc32(const std::uint8_t* i_data, const std::size_t i_size, const std::uint32_t i_crc)
	{
		// Built once, on the first call; each entry is the effect of one byte value, worked out
		// bit by bit from the low end.
		static const std::array<std::uint32_t, 256> table = [] {
			std::array<std::uint32_t, 256> entries{};
			for (std::uint32_t n = 0; n < 256; ++n)
			{
				std::uint32_t c = n;
				for (int k = 0; k < 8; ++k)
				{
					c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
				}
				entries[n] = c;
			}
			return entries;
		}();
		std::uint32_t crc = i_crc ^ 0xFFFFFFFFu;
		for (std::size_t i = 0; i < i_size; ++i)
		{
			crc = table[(crc ^ i_data[i]) & 0xFFu] ^ (crc >> 8);
		}
		return crc ^ 0xFFFFFFFFu;
	}

	// Reducing at every step keeps both sums below 65521, so they can't overflow and each fits its
	// 16-bit half. The single byte 0x61 gives a = b = 98, hence 0x00620062.
	std::uint32_t Adler32(const std::uint8_t* i_data, const std::size_t i_size)
	{
		std::uint32_t a = 1, b = 0;
		for (std::size_t i = 0; i < i_size; ++i)
		{
			a = (a + i_data[i]) % 65521u;
			b = (b + a) % 65521u;
		}
		return (b << 16) | a;
	}

	std::vector<std::uint8_t> EncodePng(const std::uint32_t* i_argb, const std::uint32_t i_width, const std::uint32_t i_height, const eChannels i_channels)
	{
		const bool hasAlpha = i_channels == eChannels::Rgba;
		// Each row: filter type 0 (none), then RGBA or RGB
		std::vector<std::uint8_t> raw;
		raw.reserve(static_cast<std::size_t>(i_height) * (1 + (hasAlpha ? 4 : 3) * static_cast<std::size_t>(i_width)));
		for (std::uint32_t y = 0; y < i_height; ++y)
		{
			raw.push_back(0);
			for (std::uint32_t x = 0; x < i_width; ++x)
			{
				const std::uint32_t pixel = i_argb[static_cast<std::size_t>(y) * i_width + x];
				raw.push_back(static_cast<std::uint8_t>((pixel >> 16) & 0xFFu));
				raw.push_back(static_cast<std::uint8_t>((pixel >> 8) & 0xFFu));
				raw.push_back(static_cast<std::uint8_t>(pixel & 0xFFu));
				if (hasAlpha)
				{
					raw.push_back(static_cast<std::uint8_t>((pixel >> 24) & 0xFFu));
				}
			}
		}

		// zlib stream: header (deflate, 32 KiB window, no dictionary), stored blocks, Adler-32
		std::vector<std::uint8_t> zlib{ 0x78, 0x01 };
		std::size_t offset = 0;
		// The body runs at least once, so even an empty image gets the final block that a deflate
		// stream needs.
		do
		{
			// A stored block's length has 16 bits. A 256 x 256 RGBA image has 256 * 1025 = 262400
			// raw bytes: four full blocks and a last one of 260.
			const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
			const bool last = (offset + length) == raw.size();
			// The low bit marks the last block, and the zero type bits above it mean stored.
			zlib.push_back(last ? 1 : 0);
			zlib.push_back(static_cast<std::uint8_t>(length & 0xFFu));
			zlib.push_back(static_cast<std::uint8_t>(length >> 8));
			// The length is repeated with its bits inverted, as a check for the reader: 260 is
			// written as 04 01 FB FE.
			zlib.push_back(static_cast<std::uint8_t>(~length & 0xFFu));
			zlib.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFFu));
			zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset), raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
			offset += length;
		} while (offset < raw.size());
		AppendU32BigEndian(zlib, Adler32(raw.data(), raw.size()));

		std::vector<std::uint8_t> png{ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
		std::vector<std::uint8_t> header;
		AppendU32BigEndian(header, i_width);
		AppendU32BigEndian(header, i_height);
		header.insert(header.end(), { 8, static_cast<std::uint8_t>(hasAlpha ? 6 : 2), 0, 0, 0 });    // 8 bits per channel, RGBA or RGB, deflate, no filter choice, no interlace
		AppendChunk(png, "IHDR", header);
		AppendChunk(png, "IDAT", zlib);
		AppendChunk(png, "IEND", {});
		return png;
	}
}

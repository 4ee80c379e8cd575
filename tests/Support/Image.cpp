#include "tests/Support/Image.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace quellon::TestSupport
{
	namespace
	{
		std::uint32_t UpdateCrc(std::uint32_t i_crc, const std::uint8_t* const i_data, const std::size_t i_size)
		{
			static const std::array<std::uint32_t, 256> table = []
			{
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
			std::uint32_t c = i_crc ^ 0xFFFFFFFFu;
			for (std::size_t i = 0; i < i_size; ++i)
			{
				c = table[(c ^ i_data[i]) & 0xFFu] ^ (c >> 8);
			}
			return c ^ 0xFFFFFFFFu;
		}

		void AppendBigEndian(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			for (int shift = 24; shift >= 0; shift -= 8)
			{
				io_bytes.push_back(static_cast<std::uint8_t>(i_value >> shift));
			}
		}

		void AppendChunk(std::vector<std::uint8_t>& io_file, const char (&i_type)[5], const std::vector<std::uint8_t>& i_data)
		{
			AppendBigEndian(io_file, static_cast<std::uint32_t>(i_data.size()));
			const std::size_t typeStart = io_file.size();
			io_file.insert(io_file.end(), i_type, i_type + 4);
			io_file.insert(io_file.end(), i_data.begin(), i_data.end());
			AppendBigEndian(io_file, UpdateCrc(0, io_file.data() + typeStart, io_file.size() - typeStart));
		}

		// A zlib stream of stored deflate blocks
		std::vector<std::uint8_t> StoreInZlib(const std::vector<std::uint8_t>& i_data)
		{
			std::vector<std::uint8_t> stream{ 0x78, 0x01 };
			std::size_t offset = 0;
			do
			{
				const std::size_t size = std::min<std::size_t>(65535, i_data.size() - offset);
				const bool isFinal = (offset + size) == i_data.size();
				stream.push_back(isFinal ? 1 : 0);
				stream.push_back(static_cast<std::uint8_t>(size & 0xFF));
				stream.push_back(static_cast<std::uint8_t>(size >> 8));
				stream.push_back(static_cast<std::uint8_t>(~size & 0xFF));
				stream.push_back(static_cast<std::uint8_t>((~size >> 8) & 0xFF));
				stream.insert(stream.end(), i_data.begin() + static_cast<std::ptrdiff_t>(offset),
					i_data.begin() + static_cast<std::ptrdiff_t>(offset + size));
				offset += size;
			} while (offset < i_data.size());
			std::uint32_t a = 1, b = 0;
			for (const std::uint8_t byte : i_data)
			{
				a = (a + byte) % 65521u;
				b = (b + a) % 65521u;
			}
			AppendBigEndian(stream, (b << 16) | a);
			return stream;
		}
	}

	sColor sImage::At(const std::uint32_t i_x, const std::uint32_t i_y) const
	{
		const std::size_t index = (std::size_t{ i_y } * width + i_x) * 3;
		return { rgb[index], rgb[index + 1], rgb[index + 2] };
	}

	std::size_t sImage::CountPixelsNear(const sColor i_color, const std::uint8_t i_tolerance) const
	{
		std::size_t count = 0;
		for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
		{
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
		if ((i_image.width == 0) || (i_image.height == 0) || (i_image.rgb.size() != std::size_t{ i_image.width } * i_image.height * 3))
		{
			return false;
		}
		std::vector<std::uint8_t> file{ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
		std::vector<std::uint8_t> header;
		AppendBigEndian(header, i_image.width);
		AppendBigEndian(header, i_image.height);
		header.insert(header.end(), { 8, 2, 0, 0, 0 });    // 8 bits, RGB, deflate, no filter, no interlace
		AppendChunk(file, "IHDR", header);

		const std::size_t rowSize = std::size_t{ i_image.width } * 3;
		std::vector<std::uint8_t> rows;
		rows.reserve((rowSize + 1) * i_image.height);
		for (std::uint32_t y = 0; y < i_image.height; ++y)
		{
			rows.push_back(0);    // filter: none
			const auto rowStart = i_image.rgb.begin() + static_cast<std::ptrdiff_t>(rowSize * y);
			rows.insert(rows.end(), rowStart, rowStart + static_cast<std::ptrdiff_t>(rowSize));
		}
		AppendChunk(file, "IDAT", StoreInZlib(rows));
		AppendChunk(file, "IEND", {});

		std::FILE* const stream = std::fopen(i_path.c_str(), "wb");
		if (!stream)
		{
			return false;
		}
		const bool isWritten = std::fwrite(file.data(), 1, file.size(), stream) == file.size();
		return (std::fclose(stream) == 0) && isWritten;
	}
}

/*
 * Paints the icon at each size in iconSizes and packs the results either into one .ico file or
 * into a tree of PNG files. Both routes start from PaintIconImages, build their output as bytes in
 * memory and reach the disk through WriteFile. The .ico route encodes the images before it writes
 * the directory, because each entry there states its image's encoded length and offset. A failed
 * write comes back as false with a message in the caller's string.
 */
#include "tools/icongen/IconFiles.h"

#include "tools/icongen/IconPainter.h"
#include "tools/imagefiles/PngWriter.h"

#include <fstream>
#include <string>

namespace quellon::IconGen
{
	namespace
	{
		void AppendU16(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			io_bytes.push_back(static_cast<std::uint8_t>(i_value & 0xFFu));
			io_bytes.push_back(static_cast<std::uint8_t>((i_value >> 8) & 0xFFu));
		}
		// Low half first, so the bytes are little-endian on any host: 0x11223344 becomes 44 33 22
		// 11.
		void AppendU32(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			AppendU16(io_bytes, i_value & 0xFFFFu);
			AppendU16(io_bytes, i_value >> 16);
		}

		// A bitmap inside an icon: the header says twice the height (colour rows, then mask rows),
		// rows run from the bottom, and a mask bit of 1 marks a transparent pixel
		std::vector<std::uint8_t> EncodeIconBitmap(const sIconImage& i_image)
		{
			const std::uint32_t size = i_image.size;
			// One bit per pixel, rounded up to whole 32-bit words: a 24-pixel row takes 4 bytes, a
			// 48-pixel row 8.
			const std::uint32_t maskRowBytes = ((size + 31) / 32) * 4;
			std::vector<std::uint8_t> bytes;
			AppendU32(bytes, 40);
			AppendU32(bytes, size);
			AppendU32(bytes, size * 2);
			AppendU16(bytes, 1);
			AppendU16(bytes, 32);
			AppendU32(bytes, 0);
			// Colour and mask bytes together, without the 40-byte header: 1024 + 64 = 1088 for
			// size 16.
			AppendU32(bytes, size * size * 4 + maskRowBytes * size);
			AppendU32(bytes, 0);
			AppendU32(bytes, 0);
			AppendU32(bytes, 0);
			AppendU32(bytes, 0);
			// Counts from size down to 1 and indexes with row - 1, since an unsigned row could
			// never drop below 0 to end the loop.
			for (std::uint32_t row = size; row > 0; --row)
			{
				for (std::uint32_t x = 0; x < size; ++x)
				{
					const std::uint32_t pixel = i_image.argb[static_cast<std::size_t>(row - 1) * size + x];
					AppendU32(bytes, pixel);    // little-endian 0xAARRGGBB is B, G, R, A
				}
			}
			for (std::uint32_t row = size; row > 0; --row)
			{
				std::vector<std::uint8_t> mask(maskRowBytes, 0);
				for (std::uint32_t x = 0; x < size; ++x)
				{
					// Only fully transparent pixels are masked; partly transparent ones keep a 0
					// bit and rely on their alpha.
					if ((i_image.argb[static_cast<std::size_t>(row - 1) * size + x] >> 24) == 0)
					{
						// The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
						mask[x / 8] = static_cast<std::uint8_t>(mask[x / 8] | (0x80u >> (x % 8)));
					}
				}
				bytes.insert(bytes.end(), mask.begin(), mask.end());
			}
			return bytes;
		}

		bool WriteFile(const std::filesystem::path& i_path, const void* i_data, const std::size_t i_size, std::string& o_errorMessage)
		{
			std::ofstream file(i_path, std::ios::binary | std::ios::trunc);
			file.write(static_cast<const char*>(i_data), static_cast<std::streamsize>(i_size));
			file.close();
			// A stream's failure state sticks, so this one check after close covers opening,
			// writing and the final flush.
			if (!file)
			{
				o_errorMessage = "The file " + i_path.string() + " couldn't be written";
				return false;
			}
			return true;
		}
	}

	std::vector<sIconImage> PaintIconImages()
	{
		std::vector<sIconImage> images;
		for (const std::uint32_t size : iconSizes)
		{
			images.push_back({ size, PaintIcon(size) });
		}
		return images;
	}

	std::vector<std::uint8_t> BuildIcoFile(const std::vector<sIconImage>& i_images)
	{
		std::vector<std::vector<std::uint8_t>> encoded;
		for (const sIconImage& image : i_images)
		{
			encoded.push_back((image.size >= 256) ? ImageFiles::EncodePng(image.argb.data(), image.size, image.size) : EncodeIconBitmap(image));
		}
		std::vector<std::uint8_t> bytes;
		AppendU16(bytes, 0);
		AppendU16(bytes, 1);
		AppendU16(bytes, static_cast<std::uint32_t>(i_images.size()));
		// Image data begins after the 6-byte header and 16 bytes per entry: with five images the
		// first offset is 86.
		std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * i_images.size());
		for (std::size_t i = 0; i < i_images.size(); ++i)
		{
			// 0 stands for 256 in the one-byte width and height
			const std::uint8_t side = static_cast<std::uint8_t>(i_images[i].size & 0xFFu);
			bytes.push_back(side);
			bytes.push_back(side);
			bytes.push_back(0);
			bytes.push_back(0);
			AppendU16(bytes, 1);
			AppendU16(bytes, 32);
			AppendU32(bytes, static_cast<std::uint32_t>(encoded[i].size()));
			AppendU32(bytes, offset);
			offset += static_cast<std::uint32_t>(encoded[i].size());
		}
		for (const std::vector<std::uint8_t>& image : encoded)
		{
			bytes.insert(bytes.end(), image.begin(), image.end());
		}
		return bytes;
	}

	bool WriteIconFile(const std::filesystem::path& i_icoPath, std::string& o_errorMessage)
	{
		const std::vector<std::uint8_t> ico = BuildIcoFile(PaintIconImages());
		return WriteFile(i_icoPath, ico.data(), ico.size(), o_errorMessage);
	}

	bool WriteThemeIcons(const std::filesystem::path& i_directory, const std::string& i_name, std::string& o_errorMessage)
	{
		// Stops at the first failure; sizes already written stay on disk.
		for (const sIconImage& image : PaintIconImages())
		{
			const std::string size = std::to_string(image.size);
			const std::filesystem::path folder = i_directory / (size + "x" + size) / "apps";
			std::error_code error;
			// A directory that already exists is no error here, so a repeated run overwrites the
			// PNGs in place.
			std::filesystem::create_directories(folder, error);
			if (error)
			{
				o_errorMessage = "The directory " + folder.string() + " couldn't be created: " + error.message();
				return false;
			}
			const std::vector<std::uint8_t> png = ImageFiles::EncodePng(image.argb.data(), image.size, image.size);
			if (!WriteFile(folder / (i_name + ".png"), png.data(), png.size(), o_errorMessage))
			{
				return false;
			}
		}
		return true;
	}
}

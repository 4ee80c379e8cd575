// The program icon: a valid .ico file and the tables the Linux program uses, showing the same pixels

#include "AssetTestSupport.h"

#include "Game/Resources/Icons.h"
#include "tools/imagefiles/PngWriter.h"

#include <gtest/gtest.h>

#include <optional>

namespace quellon::Tests
{
	namespace
	{
		std::uint32_t ReadU16(const std::vector<std::uint8_t>& i_bytes, const std::size_t i_offset)
		{
			// Low byte first, so 0x20 0x01 reads as 0x0120. at() throws on an offset past the end,
			// so a short file fails the test instead of being read beyond its end.
			return i_bytes.at(i_offset) | (i_bytes.at(i_offset + 1) << 8);
		}
		std::uint32_t ReadU32(const std::vector<std::uint8_t>& i_bytes, const std::size_t i_offset)
		{
			return ReadU16(i_bytes, i_offset) | (ReadU16(i_bytes, i_offset + 2) << 16);
		}
		std::uint32_t ReadU32BigEndian(const std::vector<std::uint8_t>& i_bytes, const std::size_t i_offset)
		{
			// The top byte is widened before the shift: 0xFF shifted by 24 doesn't fit the int it
			// would otherwise become.
			return (static_cast<std::uint32_t>(i_bytes.at(i_offset)) << 24) | (i_bytes.at(i_offset + 1) << 16) | (i_bytes.at(i_offset + 2) << 8)
				| i_bytes.at(i_offset + 3);
		}

		// Decodes the PNGs this project writes: RGBA, 8 bits, stored deflate blocks, no filters.
		// Checks every chunk's CRC and the zlib checksum on the way.
		std::optional<std::vector<std::uint32_t>> DecodeStoredPng(const std::vector<std::uint8_t>& i_png, std::uint32_t& o_width, std::uint32_t& o_height)
		{
			const std::vector<std::uint8_t> signature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
			if ((i_png.size() < 8) || !std::equal(signature.begin(), signature.end(), i_png.begin()))
			{
				ADD_FAILURE() << "no PNG signature";
				return std::nullopt;
			}
			std::vector<std::uint8_t> zlib;
			// A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12
			// bytes more than its data.
			for (std::size_t offset = 8; offset + 12 <= i_png.size();)
			{
				const std::uint32_t length = ReadU32BigEndian(i_png, offset);
				const std::string type(i_png.begin() + static_cast<std::ptrdiff_t>(offset + 4), i_png.begin() + static_cast<std::ptrdiff_t>(offset + 8));
				if (offset + 12 + length > i_png.size())
				{
					ADD_FAILURE() << "the chunk " << type << " runs past the end";
					return std::nullopt;
				}
				// The CRC covers the type and the data but not the length, hence 4 + length bytes
				// from offset + 4.
				EXPECT_EQ(ImageFiles::Crc32(&i_png[offset + 4], 4 + length), ReadU32BigEndian(i_png, offset + 8 + length)) << type;
				if (type == "IHDR")
				{
					o_width = ReadU32BigEndian(i_png, offset + 8);
					o_height = ReadU32BigEndian(i_png, offset + 12);
					EXPECT_EQ(i_png[offset + 16], 8);    // bits per channel
					EXPECT_EQ(i_png[offset + 17], 6);    // RGBA
				}
				else if (type == "IDAT")
				{
					// One zlib stream may be split over several IDAT chunks, so they are joined
					// before any block is read.
					zlib.insert(zlib.end(), i_png.begin() + static_cast<std::ptrdiff_t>(offset + 8), i_png.begin() + static_cast<std::ptrdiff_t>(offset + 8 + length));
				}
				offset += 12 + length;
			}
			std::vector<std::uint8_t> raw;
			// The first two bytes are the zlib header.
			std::size_t position = 2;
			for (bool last = false; !last;)
			{
				// Each stored block starts with 5 bytes: the flags, the length and its complement.
				// Bits 1 and 2 of the flags give the block type, 0 for stored.
				if (position + 5 > zlib.size() || (zlib[position] & 0x06) != 0)
				{
					ADD_FAILURE() << "not a stored deflate block at " << position;
					return std::nullopt;
				}
				// Bit 0 marks the last block. A stored block holds at most 65535 bytes, so the
				// 262400 bytes of a 256 x 256 image take at least five.
				last = (zlib[position] & 1) != 0;
				const std::size_t length = ReadU16(zlib, position + 1);
				EXPECT_EQ(length ^ 0xFFFFu, ReadU16(zlib, position + 3));
				raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(position + 5), zlib.begin() + static_cast<std::ptrdiff_t>(position + 5 + length));
				position += 5 + length;
			}
			// The position is now just past the last block, where the checksum of the unpacked
			// bytes stands, high byte first.
			EXPECT_EQ(ImageFiles::Adler32(raw.data(), raw.size()), ReadU32BigEndian(zlib, position));
			// Each row has a filter byte and 4 bytes per pixel, 1025 in all for a width of 256.
			// The row loop below relies on this size.
			if (raw.size() != static_cast<std::size_t>(o_height) * (1 + 4 * o_width))
			{
				ADD_FAILURE() << "the image data has " << raw.size() << " bytes";
				return std::nullopt;
			}
			std::vector<std::uint32_t> argb;
			for (std::uint32_t y = 0; y < o_height; ++y)
			{
				const std::uint8_t* row = &raw[y * (1 + 4 * static_cast<std::size_t>(o_width))];
				EXPECT_EQ(row[0], 0) << "filter of row " << y;
				for (std::uint32_t x = 0; x < o_width; ++x)
				{
					const std::uint8_t* p = row + 1 + 4 * x;
					// File order is R, G, B, A: the bytes 10 20 30 FF become 0xFF102030.
					argb.push_back((std::uint32_t{ p[3] } << 24) | (std::uint32_t{ p[0] } << 16) | (std::uint32_t{ p[1] } << 8) | p[2]);
				}
			}
			return argb;
		}

		const Platform::sIconGroup* FindGroup(const std::uint16_t i_identifier)
		{
			for (std::size_t i = 0; i < Resources::iconGroupCount; ++i)
			{
				if (Resources::iconGroups[i].identifier == i_identifier)
				{
					return &Resources::iconGroups[i];
				}
			}
			return nullptr;
		}
	}

	TEST(ProgramIcon, GroupOneHundredAndOneHoldsEverySizeWithATransparentOutline)
	{
		const Platform::sIconGroup* group = FindGroup(101);
		ASSERT_NE(group, nullptr);
		ASSERT_EQ(group->imageCount, 5u);
		const std::uint16_t sizes[] = { 16, 24, 32, 48, 256 };
		for (std::size_t i = 0; i < 5; ++i)
		{
			const Platform::sIconImage& image = group->images[i];
			SCOPED_TRACE(image.width);
			EXPECT_EQ(image.width, sizes[i]);
			EXPECT_EQ(image.height, sizes[i]);
			ASSERT_NE(image.argb, nullptr);
			// For a side of 16 the corners are at 0, 15, 240 and 255, and the middle pixel at 136.
			const std::size_t side = image.width;
			// The rounded square leaves the corners clear and covers the middle
			for (const std::size_t corner : { std::size_t{ 0 }, side - 1, side * (side - 1), side * side - 1 })
			{
				EXPECT_EQ(image.argb[corner] >> 24, 0u);
			}
			EXPECT_EQ(image.argb[side * (side / 2) + side / 2] >> 24, 0xFFu);
		}
	}

	TEST(ProgramIcon, TheIcoFileHoldsTheSameImagesAsTheTables)
	{
		const std::vector<std::uint8_t> ico = ReadFileBytes(SourcePath("data/Icons/quellon.ico"));
		ASSERT_GE(ico.size(), 6u);
		EXPECT_EQ(ReadU16(ico, 0), 0u);
		EXPECT_EQ(ReadU16(ico, 2), 1u);    // an icon, not a cursor
		const Platform::sIconGroup* group = FindGroup(101);
		ASSERT_NE(group, nullptr);
		ASSERT_EQ(ReadU16(ico, 4), group->imageCount);

		// Images begin after the 6-byte header and a 16-byte entry per image: at 86 for five
		// images.
		std::size_t end = 6 + 16 * group->imageCount;
		for (std::size_t i = 0; i < group->imageCount; ++i)
		{
			const Platform::sIconImage& table = group->images[i];
			SCOPED_TRACE(table.width);
			const std::size_t entry = 6 + 16 * i;
			// One byte each for width and height, where 0 stands for 256
			EXPECT_EQ(ico.at(entry), table.width & 0xFF);
			EXPECT_EQ(ico.at(entry + 1), table.height & 0xFF);
			EXPECT_EQ(ReadU16(ico, entry + 4), 1u);
			EXPECT_EQ(ReadU16(ico, entry + 6), 32u);
			const std::size_t size = ReadU32(ico, entry + 8);
			const std::size_t offset = ReadU32(ico, entry + 12);
			// The images follow the directory one after another
			EXPECT_EQ(offset, end);
			ASSERT_LE(offset + size, ico.size());
			end = offset + size;
			const std::vector<std::uint8_t> image(ico.begin() + static_cast<std::ptrdiff_t>(offset), ico.begin() + static_cast<std::ptrdiff_t>(offset + size));
			const std::size_t side = table.width;
			if (side == 256)
			{
				std::uint32_t width = 0, height = 0;
				const auto pixels = DecodeStoredPng(image, width, height);
				ASSERT_TRUE(pixels);
				EXPECT_EQ(width, 256u);
				EXPECT_EQ(height, 256u);
				EXPECT_TRUE(std::equal(pixels->begin(), pixels->end(), table.argb)) << "the PNG differs from the table";
				continue;
			}
			// A bitmap: its header gives twice the height, then colour rows from the bottom, then the mask
			ASSERT_EQ(ReadU32(image, 0), 40u);
			EXPECT_EQ(ReadU32(image, 4), side);
			EXPECT_EQ(ReadU32(image, 8), 2 * side);
			EXPECT_EQ(ReadU16(image, 14), 32u);
			// One bit per pixel, each row padded to a multiple of 4 bytes: sides 16, 24 and 32
			// take 4 bytes, 48 takes 8.
			const std::size_t maskRow = ((side + 31) / 32) * 4;
			// For a side of 16: 40 + 1024 + 64 = 1128 bytes. A mismatch ends the test here,
			// because the mask lookup below has no bounds check.
			ASSERT_EQ(image.size(), 40 + 4 * side * side + maskRow * side);
			for (std::size_t y = 0; y < side; ++y)
			{
				for (std::size_t x = 0; x < side; ++x)
				{
					const std::size_t fromBottom = side - 1 - y;
					const std::uint32_t expected = table.argb[y * side + x];
					ASSERT_EQ(ReadU32(image, 40 + 4 * (fromBottom * side + x)), expected) << x << ", " << y;
					// The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1. The
					// mask must be set exactly where alpha is 0, so a partly transparent pixel
					// leaves it clear.
					const bool masked = (image[40 + 4 * side * side + fromBottom * maskRow + x / 8] & (0x80 >> (x % 8))) != 0;
					ASSERT_EQ(masked, (expected >> 24) == 0) << x << ", " << y;
				}
			}
		}
		// Together with the offset check per image, this rules out gaps and trailing bytes.
		EXPECT_EQ(end, ico.size());
	}
}

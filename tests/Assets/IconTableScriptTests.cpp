// The build script that makes the icon tables from the .ico file: a file it can't read stops the
// build with the reason, and leaves no table behind

#include "AssetTestSupport.h"

#include "tools/icongen/IconFiles.h"
#include "tools/imagefiles/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quellon::Tests
{
	namespace
	{
		void PutU32(std::vector<std::uint8_t>& io_bytes, const std::size_t i_offset, const std::uint32_t i_value)
		{
			for (std::size_t i = 0; i < 4; ++i)
			{
				io_bytes.at(i_offset + i) = static_cast<std::uint8_t>((i_value >> (8 * i)) & 0xFFu);
			}
		}

		// An icon file of one image of the given side, with the image's bytes as they are
		std::vector<std::uint8_t> IconOf(const std::uint8_t i_side, const std::vector<std::uint8_t>& i_image)
		{
			// Reserved 0, type 1 (icon), one image; its entry: side, side, no palette, 1 plane, 32 bits
			const std::uint8_t header[] = { 0, 0, 1, 0, 1, 0, i_side, i_side, 0, 0, 1, 0, 32, 0 };
			std::vector<std::uint8_t> bytes(22 + i_image.size(), 0);
			std::copy(std::begin(header), std::end(header), bytes.begin());
			PutU32(bytes, 14, static_cast<std::uint32_t>(i_image.size()));
			PutU32(bytes, 18, 22);
			std::copy(i_image.begin(), i_image.end(), bytes.begin() + 22);
			return bytes;
		}

		// The directory says the image is longer than what follows it
		std::vector<std::uint8_t> IconPastItsEnd()
		{
			std::vector<std::uint8_t> ico = IconOf(16, std::vector<std::uint8_t>(40, 0));
			PutU32(ico, 14, 5000);
			return ico;
		}

		// A 16-pixel bitmap as icongen writes it, with its colour depth changed
		std::vector<std::uint8_t> BitmapIconWithBits(const std::uint8_t i_bits)
		{
			std::vector<std::uint8_t> ico = IconGen::BuildIcoFile({ { 16, std::vector<std::uint32_t>(16 * 16, 0xFF102030u) } });
			ico.at(22 + 14) = i_bits;
			return ico;
		}

		// A 256-pixel PNG as icongen writes it, whose first deflate block claims to be compressed
		std::vector<std::uint8_t> CompressedPngIcon()
		{
			std::vector<std::uint8_t> png = ImageFiles::EncodePng(std::vector<std::uint32_t>(256 * 256, 0xFF102030u).data(), 256, 256);
			// Signature (8), IHDR (25), the IDAT's length and type (8), the zlib header (2): the block header
			png.at(43) = 0x02;
			return IconOf(0, png);
		}
	}

	TEST(IconTableScript, AFileItCannotReadStopsTheBuildWithTheReasonAndLeavesNoTable)
	{
		struct sCase
		{
			const char* name;
			std::vector<std::uint8_t> bytes;
			const char* reason;
		};
		const sCase cases[] = {
			{ "a cursor file", { 0, 0, 2, 0, 1, 0 }, "it is not an icon file" },
			{ "no images", { 0, 0, 1, 0, 0, 0 }, "it holds no image" },
			{ "a directory cut short", { 0, 0, 1, 0, 1, 0, 16, 16 }, "it ends inside a header" },
			{ "an image past the end", IconPastItsEnd(), "the 16 x 16 image runs past the end of the file" },
			{ "a 24-bit bitmap", BitmapIconWithBits(24), "the 16 x 16 bitmap is not 32-bit and uncompressed" },
			{ "a compressed PNG", CompressedPngIcon(), "the 256 x 256 PNG is compressed" },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.name);
			cTemporaryDirectory directory;
			WriteFileBytes(directory.GetFolder() / "bad.ico", c.bytes);
			const std::filesystem::path output = directory.GetFolder() / "Icons.cpp";
			const std::filesystem::path messages = directory.GetFolder() / "messages.txt";
			const std::string command = std::string("\"") + QUELLON_CMAKE_COMMAND + "\" -DICON_FILE=" + (directory.GetFolder() / "bad.ico").string()
				+ " -DOUTPUT=" + output.string() + " -P \"" + SourcePath("Game/Resources/IconTables.cmake").string() + "\" >" + messages.string() + " 2>&1";
			EXPECT_NE(std::system(command.c_str()), 0);
			// CMake wraps its messages: every run of white space counts as one space
			std::string said;
			for (const std::uint8_t byte : ReadFileBytes(messages))
			{
				const bool isSpace = (byte == ' ') || (byte == '\n');
				if (!isSpace || (!said.empty() && said.back() != ' '))
				{
					said += isSpace ? ' ' : static_cast<char>(byte);
				}
			}
			EXPECT_NE(said.find(std::string("can't be read: ") + c.reason), std::string::npos) << said;
			EXPECT_FALSE(std::filesystem::exists(output));
			EXPECT_FALSE(std::filesystem::exists(directory.GetFolder() / "Icons.cpp.new"));
		}
	}
}

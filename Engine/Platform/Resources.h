#pragma once

#include <cstddef>
#include <cstdint>

// The program's own resources. On Linux they are tables compiled into the program, which hands
// them to the platform layer before it creates windows.
namespace quellon::Platform
{
	struct sIconImage
	{
		std::uint16_t width = 0, height = 0;
		// width * height pixels, row by row from the top, as 0xAARRGGBB (not premultiplied)
		const std::uint32_t* argb = nullptr;
	};
	struct sIconGroup
	{
		std::uint16_t identifier = 0;
		const sIconImage* images = nullptr;
		std::size_t imageCount = 0;
	};

	void SetIconResources(const sIconGroup* i_groups, std::size_t i_groupCount);
	// Null when the program has no icon group with that identifier
	const sIconGroup* FindIconResource(std::uint16_t i_identifier);
}

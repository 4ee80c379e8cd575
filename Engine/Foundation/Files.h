#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>
#include <string>

namespace quellon
{
	// A block of bytes from the C heap. No destructor: whoever receives a filled buffer frees it
	// with Free; copies share the block, and exactly one of them is freed.
	struct sDataBuffer
	{
		std::uint8_t* data = nullptr;
		std::uint32_t size = 0;

		// Safe on an empty buffer and safe twice; size is 0 afterwards
		void Free() noexcept;
	};

	namespace Files
	{
		using quellon::sDataBuffer;

		// Reads the whole file at the UTF-8 path into o_buffer (whose previous contents are
		// overwritten, not freed). On failure o_buffer.data is null and, when given, o_errorMessage
		// holds a sentence that names the file and the reason; nothing is logged here.
		// ResultCodes::FileMissing when the file or a folder on its path doesn't exist. Files of
		// 4 GiB or more are refused (the size is 32 bits wide).
		cResultCode LoadWholeFile(const char* i_path, sDataBuffer& o_buffer, std::string* o_errorMessage = nullptr);
	}
}

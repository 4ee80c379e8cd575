#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>
#include <string>

namespace quellon::Files
{
	// Puts i_size bytes at the UTF-8 path, whole or not at all: they go into a new file beside it,
	// which then takes the path's name in one step. Whatever had the name is replaced, a link
	// included, and is never written through; a run that dies midway leaves the old file whole
	// (and a temporary ".NAME.*.tmp" beside it). On failure nothing at the path has changed and,
	// when given, o_errorMessage holds a sentence that names the file and the reason; nothing is
	// logged here.
	cResultCode ReplaceWholeFile(const char* i_path, const void* i_data, std::uint32_t i_size, std::string* o_errorMessage = nullptr);
}

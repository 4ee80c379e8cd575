#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>
#include <string>

namespace quellon::Files
{
	// Puts i_size bytes at the UTF-8 path, whole or not at all: they go into a new file beside it,
	// which then takes the path's name in one step, and the folder is synced after. A file that is
	// replaced keeps its mode; one this user may not write is refused, as cp would refuse it, and
	// so is a folder or a link to one. A device, a FIFO or a socket, or a link to one, is refused,
	// never written to: none can take bytes whole or not at all, a FIFO's writes may wait forever,
	// and a rename would put a file in its place. A link to anything else is replaced by a file of
	// the user's own, never written through (the file it names may be an installed one).
	// A run that dies midway leaves the old file whole (and a temporary ".NAME.*.tmp" beside it,
	// NAME shortened when the whole would pass the 255-byte name limit). On failure nothing at the
	// path has changed, except when only the folder's sync failed (the message says so), and, when
	// given, o_errorMessage holds a sentence that names the file and the reason; nothing is logged
	// here.
	cResultCode ReplaceWholeFile(const char* i_path, const void* i_data, std::uint32_t i_size, std::string* o_errorMessage = nullptr);
}

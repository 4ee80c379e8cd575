#pragma once

#include <cstdint>
#include <string>

namespace quellon::Platform
{
	// Each backend's half of GetErrorText: the system's text for a code that isn't one of the
	// platform layer's own. o_formatError is 0 on entry.
	bool GetSystemErrorText(std::uint32_t i_code, std::string& o_text, std::uint32_t& o_formatError);
}

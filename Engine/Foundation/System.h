#pragma once

#include <cstdint>
#include <string>

namespace quellon::System
{
	// The system's text for a last-error code, without trailing line breaks; never fails
	std::string GetLastErrorText(std::uint32_t i_errorCode);
}

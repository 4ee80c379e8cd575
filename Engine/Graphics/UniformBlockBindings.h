#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Graphics/GlslEs.h"

#include <cstdint>
#include <vector>

namespace quellon::Graphics
{
	// Main thread, on a linked program: gives each named uniform block its binding point. A block
	// that the program doesn't use (optimised away) is passed over.
	cResultCode BindUniformBlocks(std::uint32_t i_program, const std::vector<sUniformBlockBinding>& i_bindings);
}

#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstddef>
#include <vector>

// Every live shader, in order of creation, so that the end of the program can prove that all were
// released. Not a cache: nothing is looked up here.
namespace quellon::Graphics
{
	class cShader;

	// ResultCodes::OutOfMemory when the list couldn't grow
	cResultCode AddToShaderRegistry(cShader* i_shader);
	// A shader that isn't listed leaves the list unchanged
	void RemoveFromShaderRegistry(const cShader* i_shader);
	// A copy of the list as it is now
	std::vector<const cShader*> GetRegisteredShaders();
}

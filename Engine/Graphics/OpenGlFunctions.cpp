/*
 * Expands the one function list twice: into pointers that start as null, and into a table pairing
 * each lookup name with a lambda that casts the address to its pointer's own type.
 */
#include "Engine/Graphics/OpenGlFunctions.h"

namespace quellon::Graphics
{
#define QUELLON_DEFINE_OPENGL_FUNCTION(i_type, i_variable, i_name) i_type i_variable = nullptr;
	QUELLON_OPENGL_FUNCTIONS(QUELLON_DEFINE_OPENGL_FUNCTION)
#undef QUELLON_DEFINE_OPENGL_FUNCTION

#define QUELLON_OPENGL_FUNCTION_ENTRY(i_type, i_variable, i_name) \
	{ i_name, [](const Platform::tGlFunction i_address) { i_variable = reinterpret_cast<i_type>(i_address); } },
	const sOpenGlFunctionEntry openGlFunctions[OpenGlFunctionCount] = { QUELLON_OPENGL_FUNCTIONS(QUELLON_OPENGL_FUNCTION_ENTRY) };
#undef QUELLON_OPENGL_FUNCTION_ENTRY
}

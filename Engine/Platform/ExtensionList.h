#pragma once

// For the backends: an extension string as GLX and WGL give it
namespace quellon::Platform
{
	// Whether the space-separated list holds the name as a whole word; false for a null list
	bool HasExtension(const char* i_extensions, const char* i_name);
}

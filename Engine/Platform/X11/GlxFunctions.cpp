// Looking up OpenGL functions by name: the driver's GLX lookup and the system's OpenGL library

#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/GlContext.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <cerrno>

namespace quellon::Platform
{
	tGlFunction GetGlProcAddress(const char* const i_name)
	{
		QUELLON_INJECT_FAULT("GetGlProcAddress", ENOENT, nullptr);
		auto address = reinterpret_cast<tGlFunction>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(i_name)));
		if (!address)
		{
			SetLastError(ENOENT);
		}
		else
		{
			QUELLON_WRAP_GL_FUNCTION(i_name, address);
		}
		return address;
	}

	tLibrary LoadOpenGlLibrary()
	{
		QUELLON_INJECT_FAULT("LoadOpenGlLibrary", ELIBACC, nullptr);
		// The program links libGL already, so this only adds a reference to the loaded library
		void* const library = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
		if (!library)
		{
			SetLastError(ELIBACC);
		}
		return static_cast<tLibrary>(library);
	}

	tGlFunction GetLibraryProcAddress(const tLibrary i_library, const char* const i_name)
	{
		if (!i_library)
		{
			SetLastError(EINVAL);
			return nullptr;
		}
		dlerror();
		void* const symbol = dlsym(i_library, i_name);
		if (!symbol)
		{
			SetLastError(ENOENT);
			return nullptr;
		}
		return reinterpret_cast<tGlFunction>(symbol);
	}

	bool FreeLibrary(const tLibrary i_library)
	{
		if (!i_library || (dlclose(i_library) != 0))
		{
			SetLastError(EINVAL);
			return false;
		}
		return true;
	}
}

// OpenGL contexts through WGL: the legacy context that function loading needs, the real context
// made through the two fetched WGL extension functions, and the swap
#include "Engine/Platform/ExtensionList.h"
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <GL/gl.h>
#include <GL/wglext.h>

#include <array>

namespace
{
	// The platform handles hold the WGL handle values themselves, so these casts convert nothing
	// and null stays null.
	HDC ToHandle(const quellon::Platform::tDeviceContext i_deviceContext)
	{
		return reinterpret_cast<HDC>(i_deviceContext);
	}
	HGLRC ToHandle(const quellon::Platform::tGlContext i_glContext)
	{
		return reinterpret_cast<HGLRC>(i_glContext);
	}
	quellon::Platform::tGlContext ToGlContext(const HGLRC i_glContext)
	{
		return reinterpret_cast<quellon::Platform::tGlContext>(i_glContext);
	}

	// WGL's own lookup, through the type that any function pointer may be cast to and from
	template <typename tFunction>
	tFunction LookUp(const char* const i_name)
	{
		return reinterpret_cast<tFunction>(reinterpret_cast<quellon::Platform::tGlFunction>(::wglGetProcAddress(i_name)));
	}

	// The plain format that a legacy context needs; not for drawing to a window
	PIXELFORMATDESCRIPTOR MakeLegacyDescriptor(const std::uint8_t i_colorBits)
	{
		PIXELFORMATDESCRIPTOR descriptor{};
		descriptor.nSize = sizeof(descriptor);
		descriptor.nVersion = 1;
		// The don't-care flags let ChoosePixelFormat match formats with or without a depth buffer,
		// double buffering or stereo.
		descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DEPTH_DONTCARE | PFD_DOUBLEBUFFER_DONTCARE | PFD_STEREO_DONTCARE;
		descriptor.iPixelType = PFD_TYPE_RGBA;
		descriptor.cColorBits = i_colorBits;
		descriptor.iLayerType = PFD_MAIN_PLANE;
		return descriptor;
	}
}

// Both names are for GetGlProcAddress, which needs a current context; what it returns is the first
// argument of ChoosePixelFormat and CreateContextWithAttributes.
const char* const quellon::Platform::ChoosePixelFormatFunctionName = "wglChoosePixelFormatARB";
const char* const quellon::Platform::CreateContextWithAttributesFunctionName = "wglCreateContextAttribsARB";

quellon::Platform::tDeviceContext quellon::Platform::GetDeviceContext(const tWindow i_window)
{
	return reinterpret_cast<tDeviceContext>(::GetDC(Win32::ToHandle(i_window)));
}

// ReleaseDC returns 1 when it released the device context, and must run on the thread that called
// GetDC.
bool quellon::Platform::ReleaseDeviceContext(const tWindow i_window, const tDeviceContext i_deviceContext)
{
	return ::ReleaseDC(Win32::ToHandle(i_window), ToHandle(i_deviceContext)) == 1;
}

// Gives the one-based index of the closest format, or 0 on failure. Nothing is set yet:
// SetLegacyPixelFormat must follow before CreateLegacyContext can succeed.
std::int32_t quellon::Platform::ChooseLegacyPixelFormat(const tDeviceContext i_deviceContext, const sLegacyPixelFormat& i_format)
{
	const PIXELFORMATDESCRIPTOR descriptor = MakeLegacyDescriptor(i_format.colorBits);
	return ::ChoosePixelFormat(ToHandle(i_deviceContext), &descriptor);
}

bool quellon::Platform::SetLegacyPixelFormat(const tDeviceContext i_deviceContext, const std::int32_t i_formatIndex)
{
	// The index alone selects the format; Windows only records the descriptor for metafiles, so
	// the default colour bits need not match those given to ChooseLegacyPixelFormat.
	const PIXELFORMATDESCRIPTOR descriptor = MakeLegacyDescriptor(sLegacyPixelFormat{}.colorBits);
	return ::SetPixelFormat(ToHandle(i_deviceContext), i_formatIndex, &descriptor) != FALSE;
}

quellon::Platform::tGlContext quellon::Platform::CreateLegacyContext(const tDeviceContext i_deviceContext)
{
	return ToGlContext(::wglCreateContext(ToHandle(i_deviceContext)));
}

// A null context detaches the thread's current one. A context can be current on only one thread at
// a time.
bool quellon::Platform::MakeContextCurrent(const tDeviceContext i_deviceContext, const tGlContext i_glContext)
{
	return ::wglMakeCurrent(ToHandle(i_deviceContext), ToHandle(i_glContext)) != FALSE;
}

quellon::Platform::tGlContext quellon::Platform::GetCurrentContext()
{
	return ToGlContext(::wglGetCurrentContext());
}

// A context that is current on the calling thread stops being current first; one that is current
// on another thread makes the call fail.
bool quellon::Platform::DeleteContext(const tGlContext i_glContext)
{
	return ::wglDeleteContext(ToHandle(i_glContext)) != FALSE;
}

// Finds extension functions and those newer than OpenGL 1.1. The 1.1 functions are exported by the
// library itself and come from GetLibraryProcAddress.
quellon::Platform::tGlFunction quellon::Platform::GetGlProcAddress(const char* const i_name)
{
	QUELLON_INJECT_FAULT("GetGlProcAddress", ERROR_PROC_NOT_FOUND, nullptr);
	auto address = reinterpret_cast<tGlFunction>(::wglGetProcAddress(i_name));
	if (address)
	{
		QUELLON_WRAP_GL_FUNCTION(i_name, address);
	}
	return address;
}

// Each successful load adds a reference to the DLL, which FreeLibrary gives back.
quellon::Platform::tLibrary quellon::Platform::LoadOpenGlLibrary()
{
	QUELLON_INJECT_FAULT("LoadOpenGlLibrary", ERROR_MOD_NOT_FOUND, nullptr);
	return reinterpret_cast<tLibrary>(::LoadLibraryW(L"Opengl32.dll"));
}

quellon::Platform::tGlFunction quellon::Platform::GetLibraryProcAddress(const tLibrary i_library, const char* const i_name)
{
	return reinterpret_cast<tGlFunction>(::GetProcAddress(reinterpret_cast<HMODULE>(i_library), i_name));
}

bool quellon::Platform::FreeLibrary(const tLibrary i_library)
{
	return ::FreeLibrary(reinterpret_cast<HMODULE>(i_library)) != FALSE;
}

bool quellon::Platform::ChoosePixelFormat(const tGlFunction i_chooseFunction, const tDeviceContext i_deviceContext,
	const sPixelFormatAttributes& i_attributes, std::int32_t& o_formatIndex, std::uint32_t& o_formatCount)
{
	// Cleared first, so that a missing function or a failed call leaves 0 in both and no old
	// values.
	o_formatIndex = 0;
	o_formatCount = 0;
	if (!i_chooseFunction)
	{
		::SetLastError(ERROR_INVALID_FUNCTION);
		return false;
	}
	const auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(i_chooseFunction);
	// Name-value pairs, ended by a single 0
	const std::array<int, 23> attributes = {
		WGL_DRAW_TO_WINDOW_ARB, i_attributes.drawToWindow ? 1 : 0,
		WGL_ACCELERATION_ARB, i_attributes.fullAcceleration ? WGL_FULL_ACCELERATION_ARB : WGL_NO_ACCELERATION_ARB,
		WGL_SUPPORT_OPENGL_ARB, i_attributes.supportOpenGl ? 1 : 0,
		WGL_DOUBLE_BUFFER_ARB, i_attributes.doubleBuffer ? 1 : 0,
		WGL_PIXEL_TYPE_ARB, i_attributes.rgba ? WGL_TYPE_RGBA_ARB : WGL_TYPE_COLORINDEX_ARB,
		WGL_COLOR_BITS_ARB, i_attributes.colorBits,
		WGL_RED_BITS_ARB, i_attributes.redBits,
		WGL_GREEN_BITS_ARB, i_attributes.greenBits,
		WGL_BLUE_BITS_ARB, i_attributes.blueBits,
		WGL_DEPTH_BITS_ARB, i_attributes.depthBits,
		WGL_STENCIL_BITS_ARB, i_attributes.stencilBits,
		0,
	};
	int formatIndex = 0;
	UINT formatCount = 0;
	// At most one index is asked for. The call also succeeds when no format matches: the count is
	// then 0, so the caller must check the count as well as the result.
	if (!choose(ToHandle(i_deviceContext), attributes.data(), nullptr, 1, &formatIndex, &formatCount))
	{
		return false;
	}
	o_formatIndex = formatIndex;
	o_formatCount = formatCount;
	return true;
}

// Windows lets a window's pixel format be set only once. A window that already took the legacy
// format can't take another one here, so the legacy context needs a window of its own.
bool quellon::Platform::SetPixelFormat(const tDeviceContext i_deviceContext, const std::int32_t i_formatIndex)
{
	PIXELFORMATDESCRIPTOR descriptor{};
	descriptor.nSize = sizeof(descriptor);
	descriptor.nVersion = 1;
	descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
	descriptor.iPixelType = PFD_TYPE_RGBA;
	descriptor.cColorBits = 24;
	descriptor.cDepthBits = 24;
	descriptor.cStencilBits = 8;
	descriptor.iLayerType = PFD_MAIN_PLANE;
	return ::SetPixelFormat(ToHandle(i_deviceContext), i_formatIndex, &descriptor) != FALSE;
}

// The device context must have its pixel format by now. A null i_sharedContext means that the new
// context shares no objects.
quellon::Platform::tGlContext quellon::Platform::CreateContextWithAttributes(const tGlFunction i_createFunction, const tDeviceContext i_deviceContext,
	const tGlContext i_sharedContext, const sContextAttributes& i_attributes)
{
	if (!i_createFunction)
	{
		::SetLastError(ERROR_INVALID_FUNCTION);
		return nullptr;
	}
	const auto create = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(i_createFunction);
	// Room for three name-value pairs and the closing 0. Without a core profile the 0 at index 4
	// ends the list; a 4.5 core context fills indices 4 and 5 with the profile pair, and the 0 at
	// index 6 ends it.
	std::array<int, 7> attributes = {
		WGL_CONTEXT_MAJOR_VERSION_ARB, i_attributes.majorVersion,
		WGL_CONTEXT_MINOR_VERSION_ARB, i_attributes.minorVersion,
		0, 0, 0,
	};
	if (i_attributes.coreProfile)
	{
		attributes[4] = WGL_CONTEXT_PROFILE_MASK_ARB;
		attributes[5] = WGL_CONTEXT_CORE_PROFILE_BIT_ARB;
	}
	// A refused version or profile leaves ERROR_INVALID_VERSION_ARB or ERROR_INVALID_PROFILE_ARB
	// (in the low 16 bits) as the last error; the caller tells them apart
	return ToGlContext(create(ToHandle(i_deviceContext), ToHandle(i_sharedContext), attributes.data()));
}

// Has no effect where the pixel format has no back buffer.
bool quellon::Platform::SwapBuffers(const tDeviceContext i_deviceContext)
{
	return ::SwapBuffers(ToHandle(i_deviceContext)) != FALSE;
}

quellon::Platform::eSwapIntervalResult quellon::Platform::SetSwapInterval(const tDeviceContext i_deviceContext, const std::int32_t i_interval)
{
	// Either query of the extension string will do; both are extensions themselves
	const char* extensions = nullptr;
	if (const auto getExtensionsArb = LookUp<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB"))
	{
		extensions = getExtensionsArb(ToHandle(i_deviceContext));
	}
	else if (const auto getExtensionsExt = LookUp<PFNWGLGETEXTENSIONSSTRINGEXTPROC>("wglGetExtensionsStringEXT"))
	{
		extensions = getExtensionsExt();
	}
	if (!HasExtension(extensions, "WGL_EXT_swap_control"))
	{
		return eSwapIntervalResult::NotOffered;
	}
	const auto swapInterval = LookUp<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
	if (!swapInterval)
	{
		return eSwapIntervalResult::NotOffered;
	}
	return (swapInterval(i_interval) != FALSE) ? eSwapIntervalResult::Set : eSwapIntervalResult::Failed;
}

std::uint32_t quellon::Platform::GetDisplayRefreshRate(const tWindow i_window)
{
	const HWND window = Win32::ToHandle(i_window);
	const HDC deviceContext = ::GetDC(window);
	if (!deviceContext)
	{
		return 0;
	}
	const int rate = ::GetDeviceCaps(deviceContext, VREFRESH);
	::ReleaseDC(window, deviceContext);
	// 0 and 1 stand for the hardware's default, which the system doesn't name
	return (rate > 1) ? static_cast<std::uint32_t>(rate) : 0;
}

// The test backend has no display, so no OpenGL: every operation fails the way the real backend
// fails without a display

#include "Engine/Platform/GlContext.h"

namespace
{
	using namespace quellon::Platform;

	// Leaves NoDisplay as the last error, then hands back the caller's own failure value, so one
	// helper serves handles, bools, indices and enums. Callers name tResult where a bare nullptr
	// would be deduced as std::nullptr_t; false and the enum value are deduced as they are.
	template <typename tResult>
	tResult NoDisplay(const tResult i_failure)
	{
		SetLastError(ErrorCodes::NoDisplay);
		return i_failure;
	}
}

namespace quellon::Platform
{
	// Only the names are GLX's here: GetGlProcAddress below answers null for them as it does for
	// any name.
	const char* const ChoosePixelFormatFunctionName = "glXChooseFBConfig";
	const char* const CreateContextWithAttributesFunctionName = "glXCreateContextAttribsARB";

	tDeviceContext GetDeviceContext(tWindow) { return NoDisplay<tDeviceContext>(nullptr); }
	bool ReleaseDeviceContext(tWindow, tDeviceContext) { return NoDisplay(false); }
	std::int32_t ChooseLegacyPixelFormat(tDeviceContext, const sLegacyPixelFormat&) { return NoDisplay<std::int32_t>(0); }
	bool SetLegacyPixelFormat(tDeviceContext, std::int32_t) { return NoDisplay(false); }
	tGlContext CreateLegacyContext(tDeviceContext) { return NoDisplay<tGlContext>(nullptr); }
	bool MakeContextCurrent(tDeviceContext, tGlContext) { return NoDisplay(false); }
	// No context can have been made, so null is a plain answer and not a failure: the last error
	// stays as it was.
	tGlContext GetCurrentContext() { return nullptr; }
	bool DeleteContext(tGlContext) { return NoDisplay(false); }
	tGlFunction GetGlProcAddress(const char*) { return NoDisplay<tGlFunction>(nullptr); }
	tLibrary LoadOpenGlLibrary() { return NoDisplay<tLibrary>(nullptr); }
	tGlFunction GetLibraryProcAddress(tLibrary, const char*) { return NoDisplay<tGlFunction>(nullptr); }
	bool FreeLibrary(tLibrary) { return NoDisplay(false); }
	bool ChoosePixelFormat(tGlFunction, tDeviceContext, const sPixelFormatAttributes&, std::int32_t& o_formatIndex, std::uint32_t& o_formatCount)
	{
		// Both outputs are set before the failure, so a caller that reads them in spite of false
		// finds no formats.
		o_formatIndex = 0;
		o_formatCount = 0;
		return NoDisplay(false);
	}
	bool SetPixelFormat(tDeviceContext, std::int32_t) { return NoDisplay(false); }
	tGlContext CreateContextWithAttributes(tGlFunction, tDeviceContext, tGlContext, const sContextAttributes&) { return NoDisplay<tGlContext>(nullptr); }
	bool SwapBuffers(tDeviceContext) { return NoDisplay(false); }
	eSwapIntervalResult SetSwapInterval(tDeviceContext, std::int32_t) { return NoDisplay(eSwapIntervalResult::Failed); }
	// Like GetCurrentContext, this leaves the last error alone.
	std::uint32_t GetDisplayRefreshRate(tWindow) { return 0; }
}

#pragma once

#include "Engine/Platform/Types.h"

// OpenGL contexts on windows: the legacy context that function loading needs, the real context
// made through the two fetched context functions, the lookup of functions by name, and the swap.
// Every call that fails returns 0, null or false and leaves the last error set.
namespace quellon::Platform
{
	// The drawing surface of one window, good until ReleaseDeviceContext
	struct sDeviceContext;
	using tDeviceContext = sDeviceContext*;
	struct sGlContext;
	using tGlContext = sGlContext*;
	struct sLibrary;
	using tLibrary = sLibrary*;
	// Any function that was looked up by name; callers cast it back to its real signature
	using tGlFunction = void (*)();

	tDeviceContext GetDeviceContext(tWindow i_window);
	// Releases what GetDeviceContext handed out; false when the pair does not belong together
	bool ReleaseDeviceContext(tWindow i_window, tDeviceContext i_deviceContext);

	// The plain format of a legacy context: OpenGL support, RGBA, at least this many colour bits;
	// depth, stencil, stereo and double buffering don't matter
	struct sLegacyPixelFormat
	{
		std::uint8_t colorBits = 24;
	};
	// A format index (never 0), or 0 when no format fits
	std::int32_t ChooseLegacyPixelFormat(tDeviceContext i_deviceContext, const sLegacyPixelFormat& i_format);
	bool SetLegacyPixelFormat(tDeviceContext i_deviceContext, std::int32_t i_formatIndex);
	tGlContext CreateLegacyContext(tDeviceContext i_deviceContext);

	// A null context unsets the calling thread's current context
	bool MakeContextCurrent(tDeviceContext i_deviceContext, tGlContext i_glContext);
	tGlContext GetCurrentContext();
	bool DeleteContext(tGlContext i_glContext);

	// The driver's own answer for a name, unfiltered (some drivers answer 1, 2, 3 or -1 for names
	// they don't know); null sets the last error
	tGlFunction GetGlProcAddress(const char* i_name);
	// The system's OpenGL library, for names the driver's lookup doesn't know
	tLibrary LoadOpenGlLibrary();
	tGlFunction GetLibraryProcAddress(tLibrary i_library, const char* i_name);
	bool FreeLibrary(tLibrary i_library);

	// The names of the two context functions as the platform calls them; they are looked up with
	// the other functions and handed back to the calls below
	extern const char* const ChoosePixelFormatFunctionName;
	extern const char* const CreateContextWithAttributesFunctionName;

	// What the real context's format must have
	struct sPixelFormatAttributes
	{
		bool drawToWindow = true;
		bool fullAcceleration = true;
		bool supportOpenGl = true;
		bool doubleBuffer = true;
		bool rgba = true;
		std::uint8_t colorBits = 24;
		std::uint8_t redBits = 8;
		std::uint8_t greenBits = 8;
		std::uint8_t blueBits = 8;
		std::uint8_t depthBits = 24;
		std::uint8_t stencilBits = 8;
	};
	// Through the fetched choose function: at most one format that fits and can be set on the
	// device context's window. False when the call itself failed; o_formatCount 0 when none fits.
	bool ChoosePixelFormat(tGlFunction i_chooseFunction, tDeviceContext i_deviceContext, const sPixelFormatAttributes& i_attributes,
		std::int32_t& o_formatIndex, std::uint32_t& o_formatCount);
	bool SetPixelFormat(tDeviceContext i_deviceContext, std::int32_t i_formatIndex);

	struct sContextAttributes
	{
		std::int32_t majorVersion = 1;
		std::int32_t minorVersion = 0;
		bool coreProfile = false;
	};
	// Through the fetched create function, on the format that SetPixelFormat set. A refused version
	// leaves ErrorCodes::InvalidVersion as the last error, a refused profile ErrorCodes::InvalidProfile.
	tGlContext CreateContextWithAttributes(tGlFunction i_createFunction, tDeviceContext i_deviceContext, tGlContext i_sharedContext,
		const sContextAttributes& i_attributes);

	bool SwapBuffers(tDeviceContext i_deviceContext);

	enum class eSwapIntervalResult : std::uint8_t
	{
		Set,
		NotOffered,    // the driver has no swap control extension; the last error is left alone
		Failed,        // offered but refused: the last error is set
	};
	// On the thread whose context is current on the device context: 1 makes each swap wait for the
	// display's vertical blank, 0 swaps at once
	eSwapIntervalResult SetSwapInterval(tDeviceContext i_deviceContext, std::int32_t i_interval);
	// Frames per second of the display that shows the window; 0 when the system doesn't say
	std::uint32_t GetDisplayRefreshRate(tWindow i_window);
}

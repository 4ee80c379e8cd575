// GLX contexts on the main display's windows

#include "Engine/Platform/ExtensionList.h"
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <cerrno>
#include <new>

namespace quellon::Platform
{
	// Carries one window's GLX state from GetDeviceContext, which fills in the display, window,
	// owner and visual, to the calls that create contexts, swap buffers and set the swap interval.
	// Contexts come by two routes: the legacy one works with an X visual, the other with a
	// GLXFBConfig. On each route a format is chosen, then set, then used to create the context,
	// and creation fails until the set call has succeeded. Both set calls accept only the visual
	// that the window already has.
	struct sDeviceContext
	{
		// The main display, borrowed: releasing the device context doesn't close it.
		Display* display = nullptr;
		::Window window = 0;
		// ReleaseDeviceContext compares this with the window it is given.
		tWindow owner = nullptr;
		VisualID windowVisual = 0;
		// Set by SetLegacyPixelFormat or SetPixelFormat
		VisualID legacyVisual = 0;
		// Null until SetPixelFormat succeeds; CreateContextWithAttributes refuses to run without
		// it.
		GLXFBConfig config = nullptr;
	};

	// ChoosePixelFormat casts the function it receives to this one's signature, so the name and
	// that cast must change together. The same goes for the name below and
	// CreateContextWithAttributes.
	const char* const ChoosePixelFormatFunctionName = "glXChooseFBConfig";
	const char* const CreateContextWithAttributesFunctionName = "glXCreateContextAttribsARB";
}

namespace
{
	using namespace quellon;

	// GLX reports refusals as X errors; every GLX request here runs inside an X11::cErrorTrap so a
	// refusal becomes a failed call instead of the end of the process

	// GLX_ARB_create_context_profile's GLXBadProfileARB, relative to the GLX error base
	constexpr int BadProfileError = 13;
	// GLXBadFBConfig: the config can't give a context of the requested version
	constexpr int BadFramebufferConfigError = 9;

	// Lets the functions that return bool set the error and fail in one statement. Those that
	// return a handle, a number or an enum call SetLastError themselves.
	bool FailWith(const std::uint32_t i_error)
	{
		Platform::SetLastError(i_error);
		return false;
	}

	// Visuals and configs belong to a screen, so the lookups must use the window's own. The
	// default screen is only the fallback for when the window can't be queried.
	int GetScreen(const Platform::sDeviceContext& i_deviceContext)
	{
		XWindowAttributes attributes{};
		if (XGetWindowAttributes(i_deviceContext.display, i_deviceContext.window, &attributes) && attributes.screen)
		{
			return XScreenNumberOfScreen(attributes.screen);
		}
		return DefaultScreen(i_deviceContext.display);
	}

	// Whether a visual can hold a legacy RGBA context with the given colour bits
	bool IsLegacyVisualUsable(Display* i_display, XVisualInfo& i_visual, const std::uint8_t i_colorBits)
	{
		// Starting at 0 makes a size query that fails count as no bits.
		int usesGl = 0, isRgba = 0, red = 0, green = 0, blue = 0;
		// glXGetConfig returns 0 on success, and usesGl is the answer itself, so both need
		// checking.
		if ((glXGetConfig(i_display, &i_visual, GLX_USE_GL, &usesGl) != 0) || !usesGl)
		{
			return false;
		}
		if ((glXGetConfig(i_display, &i_visual, GLX_RGBA, &isRgba) != 0) || !isRgba)
		{
			return false;
		}
		glXGetConfig(i_display, &i_visual, GLX_RED_SIZE, &red);
		glXGetConfig(i_display, &i_visual, GLX_GREEN_SIZE, &green);
		glXGetConfig(i_display, &i_visual, GLX_BLUE_SIZE, &blue);
		// Alpha isn't counted: 8 + 8 + 8 = 24 meets a request for 24 bits, while 5 + 6 + 5 = 16
		// doesn't.
		return (red + green + blue) >= i_colorBits;
	}

	// The caller frees the result with XFree. Null means that the display has no visual with this
	// id.
	XVisualInfo* GetVisualInfo(Display* i_display, const VisualID i_visual)
	{
		XVisualInfo pattern{};
		pattern.visualid = i_visual;
		int count = 0;
		return XGetVisualInfo(i_display, VisualIDMask, &pattern, &count);
	}

	GLXFBConfig FindConfigById(Display* i_display, const int i_screen, const std::int32_t i_configId)
	{
		int count = 0;
		GLXFBConfig* const configs = glXGetFBConfigs(i_display, i_screen, &count);
		GLXFBConfig found = nullptr;
		for (int i = 0; configs && (i < count); ++i)
		{
			int id = 0;
			if ((glXGetFBConfigAttrib(i_display, configs[i], GLX_FBCONFIG_ID, &id) == Success) && (id == i_configId))
			{
				found = configs[i];
				break;
			}
		}
		if (configs)
		{
			// Frees only the array; the config handle taken from it stays valid for the display.
			XFree(configs);
		}
		return found;
	}

	// XRandR's screen configuration calls, looked up at run time so that the program runs (with an
	// unknown refresh rate) where the library isn't installed
	struct sScreenConfiguration;
	using tGetScreenInfo = sScreenConfiguration* (*)(Display*, ::Window);
	using tConfigCurrentRate = short (*)(sScreenConfiguration*);
	using tFreeScreenConfigInfo = void (*)(sScreenConfiguration*);
}

namespace quellon::Platform
{
	// The caller owns the result and gives it back through ReleaseDeviceContext. The main display
	// is null until KeepThreadDisplayOpen has first been called, so NoDisplay is also the answer
	// when no window has been made yet.
	tDeviceContext GetDeviceContext(const tWindow i_window)
	{
		Display* const display = X11::GetMainDisplay();
		if (!display)
		{
			SetLastError(ErrorCodes::NoDisplay);
			return nullptr;
		}
		const ::Window window = X11::GetNativeWindow(i_window);
		if (window == 0)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		XWindowAttributes attributes{};
		{
			// If the X window is already gone, the server answers with an error. The trap turns
			// that into a failed call here, and the block ends the trap before anything else runs.
			X11::cErrorTrap trap(display);
			const Status status = XGetWindowAttributes(display, window, &attributes);
			if ((trap.Finish() != Success) || !status || !attributes.visual)
			{
				SetLastError(ErrorCodes::XRequestFailed);
				return nullptr;
			}
		}
		// The nothrow form lets a failed allocation be reported through the last error, like the
		// other failures here, rather than as an exception.
		auto* const deviceContext = new (std::nothrow) sDeviceContext;
		if (!deviceContext)
		{
			SetLastError(ENOMEM);
			return nullptr;
		}
		deviceContext->display = display;
		deviceContext->window = window;
		deviceContext->owner = i_window;
		deviceContext->windowVisual = XVisualIDFromVisual(attributes.visual);
		return deviceContext;
	}

	// On a mismatch nothing is freed, and the device context stays usable. GL contexts created
	// through it aren't destroyed here; DeleteContext does that.
	bool ReleaseDeviceContext(const tWindow i_window, const tDeviceContext i_deviceContext)
	{
		if (!i_deviceContext || (i_deviceContext->owner != i_window))
		{
			return FailWith(ErrorCodes::InvalidWindowHandle);
		}
		delete i_deviceContext;
		return true;
	}

	// The number returned is an X visual id, not a position in a list, and 0 means failure. If the
	// window's own visual can't be used, the result may be another visual, which
	// SetLegacyPixelFormat refuses for this window.
	std::int32_t ChooseLegacyPixelFormat(const tDeviceContext i_deviceContext, const sLegacyPixelFormat& i_format)
	{
		if (!i_deviceContext)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return 0;
		}
		Display* const display = i_deviceContext->display;
		// An X window keeps the visual it was made with, so its own visual is the best choice
		// whenever it can hold the context
		if (XVisualInfo* const windowVisual = GetVisualInfo(display, i_deviceContext->windowVisual))
		{
			const bool isUsable = IsLegacyVisualUsable(display, *windowVisual, i_format.colorBits);
			XFree(windowVisual);
			if (isUsable)
			{
				return static_cast<std::int32_t>(i_deviceContext->windowVisual);
			}
		}
		// Rounds up so that three channels cover the request: 24 bits give 26 / 3 = 8 per channel,
		// and 16 give 18 / 3 = 6, or 18 in all.
		const int channelBits = (i_format.colorBits + 2) / 3;
		// GLX_RGBA stands alone because glXChooseVisual takes its presence as true. The sizes are
		// name and value pairs, each a minimum, and None ends the list.
		int attributes[] = { GLX_RGBA, GLX_RED_SIZE, channelBits, GLX_GREEN_SIZE, channelBits, GLX_BLUE_SIZE, channelBits, None };
		XVisualInfo* const chosen = glXChooseVisual(display, GetScreen(*i_deviceContext), attributes);
		if (!chosen)
		{
			SetLastError(ErrorCodes::XRequestFailed);
			return 0;
		}
		// The id must be read before the structure that holds it is freed.
		const auto index = static_cast<std::int32_t>(chosen->visualid);
		XFree(chosen);
		return index;
	}

	bool SetLegacyPixelFormat(const tDeviceContext i_deviceContext, const std::int32_t i_formatIndex)
	{
		if (!i_deviceContext)
		{
			return FailWith(ErrorCodes::InvalidWindowHandle);
		}
		// X can't change the visual of an existing window
		if ((i_formatIndex <= 0) || (static_cast<VisualID>(i_formatIndex) != i_deviceContext->windowVisual))
		{
			return FailWith(ErrorCodes::XRequestFailed);
		}
		i_deviceContext->legacyVisual = static_cast<VisualID>(i_formatIndex);
		return true;
	}

	tGlContext CreateLegacyContext(const tDeviceContext i_deviceContext)
	{
		// A legacyVisual of 0 means that SetLegacyPixelFormat hasn't succeeded yet. That is
		// reported with the same error as a missing device context.
		if (!i_deviceContext || (i_deviceContext->legacyVisual == 0))
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		Display* const display = i_deviceContext->display;
		XVisualInfo* const visual = GetVisualInfo(display, i_deviceContext->legacyVisual);
		if (!visual)
		{
			SetLastError(ErrorCodes::XRequestFailed);
			return nullptr;
		}
		X11::cErrorTrap trap(display);
		// Shares objects with no other context. True asks for direct rendering, which GLX may
		// decline and still return a context.
		const GLXContext context = glXCreateContext(display, visual, nullptr, True);
		// Freed before the result is checked, so success and failure both release it.
		XFree(visual);
		if ((trap.Finish() != Success) || !context)
		{
			// GLX can return a context even though the server reported an error for it, so it is
			// destroyed here rather than leaked.
			if (context)
			{
				glXDestroyContext(display, context);
			}
			SetLastError(ErrorCodes::XRequestFailed);
			return nullptr;
		}
		return reinterpret_cast<tGlContext>(context);
	}

	// A null i_glContext releases the calling thread's current context. Only then may the device
	// context be null too, in which case the main display is used.
	bool MakeContextCurrent(const tDeviceContext i_deviceContext, const tGlContext i_glContext)
	{
		Display* const display = i_deviceContext ? i_deviceContext->display : X11::GetMainDisplay();
		if (!display)
		{
			return FailWith(ErrorCodes::NoDisplay);
		}
		if (i_glContext && !i_deviceContext)
		{
			return FailWith(ErrorCodes::InvalidWindowHandle);
		}
		X11::cErrorTrap trap(display);
		// Releasing needs both None and a null context; GLX refuses a call with only one of them.
		const Bool made = i_glContext ? glXMakeCurrent(display, i_deviceContext->window, reinterpret_cast<GLXContext>(i_glContext))
			: glXMakeCurrent(display, None, nullptr);
		if ((trap.Finish() != Success) || !made)
		{
			return FailWith(ErrorCodes::XRequestFailed);
		}
		return true;
	}

	// The current context is per thread, so this is null on a thread that has made none current.
	// The value is the same handle that the create functions return and can be compared with
	// theirs.
	tGlContext GetCurrentContext()
	{
		return reinterpret_cast<tGlContext>(glXGetCurrentContext());
	}

	// Uses the main display because GetDeviceContext gives that display to each device context. A
	// context that is still current on some thread is only marked by GLX and goes away once it is
	// no longer current.
	bool DeleteContext(const tGlContext i_glContext)
	{
		Display* const display = X11::GetMainDisplay();
		if (!display)
		{
			return FailWith(ErrorCodes::NoDisplay);
		}
		if (!i_glContext)
		{
			return FailWith(ErrorCodes::XRequestFailed);
		}
		X11::cErrorTrap trap(display);
		glXDestroyContext(display, reinterpret_cast<GLXContext>(i_glContext));
		if (trap.Finish() != Success)
		{
			return FailWith(ErrorCodes::XRequestFailed);
		}
		return true;
	}

	// True doesn't mean that a format was found. If no config fits, the call still succeeds with
	// o_formatCount at 0, so callers must check the count.
	bool ChoosePixelFormat(const tGlFunction i_chooseFunction, const tDeviceContext i_deviceContext, const sPixelFormatAttributes& i_attributes,
		std::int32_t& o_formatIndex, std::uint32_t& o_formatCount)
	{
		// Cleared first, so that every early return leaves 0 in both outputs.
		o_formatIndex = 0;
		o_formatCount = 0;
		if (!i_chooseFunction)
		{
			return FailWith(EINVAL);
		}
		if (!i_deviceContext)
		{
			return FailWith(ErrorCodes::InvalidWindowHandle);
		}
		const auto choose = reinterpret_cast<PFNGLXCHOOSEFBCONFIGPROC>(i_chooseFunction);
		// At most 11 pairs are added below, which with the closing None makes 23 entries. Check
		// this size when adding attributes, since add doesn't test the bounds.
		int attributes[32];
		int count = 0;
		const auto add = [&attributes, &count](const int i_name, const int i_value) {
			attributes[count++] = i_name;
			attributes[count++] = i_value;
		};
		// Leaves out configs that have no X visual, which could never match the window's.
		add(GLX_X_RENDERABLE, True);
		if (i_attributes.drawToWindow)
		{
			add(GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT);
		}
		// Full acceleration: the configs of the server's own (indirect) renderer are the slow ones
		if (i_attributes.fullAcceleration)
		{
			add(GLX_CONFIG_CAVEAT, GLX_NONE);
		}
		// Matched exactly, unlike the colour, depth and stencil sizes below, which are minimums.
		add(GLX_DOUBLEBUFFER, i_attributes.doubleBuffer ? True : False);
		if (i_attributes.rgba)
		{
			add(GLX_RENDER_TYPE, GLX_RGBA_BIT);
			add(GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR);
		}
		add(GLX_RED_SIZE, i_attributes.redBits);
		add(GLX_GREEN_SIZE, i_attributes.greenBits);
		add(GLX_BLUE_SIZE, i_attributes.blueBits);
		add(GLX_DEPTH_SIZE, i_attributes.depthBits);
		add(GLX_STENCIL_SIZE, i_attributes.stencilBits);
		attributes[count] = None;

		Display* const display = i_deviceContext->display;
		int configCount = 0;
		X11::cErrorTrap trap(display);
		// GetScreen runs inside the trap as well, so an X error from its window query also fails
		// the choice, despite its fallback screen.
		GLXFBConfig* const configs = choose(display, GetScreen(*i_deviceContext), attributes, &configCount);
		if (trap.Finish() != Success)
		{
			// The list may exist even when an error was recorded, so this path has to free it too.
			if (configs)
			{
				XFree(configs);
			}
			return FailWith(ErrorCodes::XRequestFailed);
		}
		// The best config (they come sorted) that the window's visual can show: an X window
		// can't take another visual after it was made
		for (int i = 0; configs && (i < configCount); ++i)
		{
			int visual = 0, id = 0, colorBits = 0, red = 0, green = 0, blue = 0;
			if ((glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visual) != Success)
				|| (static_cast<VisualID>(visual) != i_deviceContext->windowVisual))
			{
				continue;
			}
			glXGetFBConfigAttrib(display, configs[i], GLX_RED_SIZE, &red);
			glXGetFBConfigAttrib(display, configs[i], GLX_GREEN_SIZE, &green);
			glXGetFBConfigAttrib(display, configs[i], GLX_BLUE_SIZE, &blue);
			// Alpha is left out of the sum here as well: a config with 8 bits in each of four
			// channels counts as 24, so it fails a request for 32.
			colorBits = red + green + blue;
			if ((colorBits < i_attributes.colorBits) || (glXGetFBConfigAttrib(display, configs[i], GLX_FBCONFIG_ID, &id) != Success))
			{
				continue;
			}
			// The config's own id rather than its place in this list: SetPixelFormat searches a
			// differently made list, where the index i would point at something else.
			o_formatIndex = id;
			// Counts the single config returned, even if more of them would have fitted.
			o_formatCount = 1;
			break;
		}
		if (configs)
		{
			XFree(configs);
		}
		return true;
	}

	// Looks the id up again and repeats the visual check, so an id chosen for a window with
	// another visual is refused. On failure the config set earlier stays in place.
	bool SetPixelFormat(const tDeviceContext i_deviceContext, const std::int32_t i_formatIndex)
	{
		if (!i_deviceContext)
		{
			return FailWith(ErrorCodes::InvalidWindowHandle);
		}
		Display* const display = i_deviceContext->display;
		const GLXFBConfig config = FindConfigById(display, GetScreen(*i_deviceContext), i_formatIndex);
		int visual = 0;
		if (!config || (glXGetFBConfigAttrib(display, config, GLX_VISUAL_ID, &visual) != Success)
			|| (static_cast<VisualID>(visual) != i_deviceContext->windowVisual))
		{
			return FailWith(ErrorCodes::XRequestFailed);
		}
		i_deviceContext->config = config;
		return true;
	}

	tGlContext CreateContextWithAttributes(const tGlFunction i_createFunction, const tDeviceContext i_deviceContext, const tGlContext i_sharedContext,
		const sContextAttributes& i_attributes)
	{
		if (!i_createFunction)
		{
			SetLastError(EINVAL);
			return nullptr;
		}
		// Without a config there is nothing to create from; SetPixelFormat must have succeeded
		// first.
		if (!i_deviceContext || !i_deviceContext->config)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(i_createFunction);
		const int attributes[] = {
			GLX_CONTEXT_MAJOR_VERSION_ARB, i_attributes.majorVersion,
			GLX_CONTEXT_MINOR_VERSION_ARB, i_attributes.minorVersion,
			GLX_CONTEXT_PROFILE_MASK_ARB, i_attributes.coreProfile ? GLX_CONTEXT_CORE_PROFILE_BIT_ARB : GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
			None,
		};
		Display* const display = i_deviceContext->display;
		int errorBase = 0, eventBase = 0;
		// The server assigns GLX error codes from a base. With a base of 150, GLXBadFBConfig
		// arrives as 150 + 9 = 159 and GLXBadProfileARB as 150 + 13 = 163. If the query fails the
		// base stays 0, and 9 would then be the core error BadDrawable, which is why hasGlx guards
		// both comparisons.
		const bool hasGlx = glXQueryExtension(display, &errorBase, &eventBase);
		X11::cErrorTrap trap(display);
		// A null i_sharedContext gives a context that shares nothing.
		const GLXContext context = create(display, i_deviceContext->config, reinterpret_cast<GLXContext>(i_sharedContext), True, attributes);
		const unsigned char error = trap.Finish();
		if (context && (error == Success))
		{
			return reinterpret_cast<tGlContext>(context);
		}
		if (context)
		{
			glXDestroyContext(display, context);
		}
		// GLX_ARB_create_context: BadMatch for a version that doesn't exist, GLXBadFBConfig for one
		// that the driver can't give, GLXBadProfileARB for a profile it doesn't know
		if ((error == BadMatch) || (hasGlx && (error == errorBase + BadFramebufferConfigError)))
		{
			SetLastError(ErrorCodes::InvalidVersion);
		}
		else if (hasGlx && (error == errorBase + BadProfileError))
		{
			SetLastError(ErrorCodes::InvalidProfile);
		}
		else
		{
			SetLastError(ErrorCodes::XRequestFailed);
		}
		return nullptr;
	}

	// True means that the swap was requested; no X error is collected here.
	bool SwapBuffers(const tDeviceContext i_deviceContext)
	{
		if (!i_deviceContext)
		{
			return FailWith(ErrorCodes::InvalidWindowHandle);
		}
		glXSwapBuffers(i_deviceContext->display, i_deviceContext->window);
		return true;
	}

	// NotOffered means that neither extension could be used and leaves the last error as it was.
	// Failed means that one was there but refused the interval, or that the device context was
	// null.
	eSwapIntervalResult SetSwapInterval(const tDeviceContext i_deviceContext, const std::int32_t i_interval)
	{
		if (!i_deviceContext)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return eSwapIntervalResult::Failed;
		}
		Display* const display = i_deviceContext->display;
		// The string belongs to GLX and must not be freed.
		const char* const extensions = glXQueryExtensionsString(display, GetScreen(*i_deviceContext));
		// glXGetProcAddressARB may return a pointer even for functions that the driver doesn't
		// support, so the extension string has to be checked before a result is used.
		const auto getAddress = [](const char* const i_name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(i_name)); };
		// Tried first because it sets the interval for this window, whereas the MESA function
		// names no drawable and acts on the current context. If the extension is listed but its
		// function isn't found, control falls through to MESA.
		if (HasExtension(extensions, "GLX_EXT_swap_control"))
		{
			if (const auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(getAddress("glXSwapIntervalEXT")))
			{
				// glXSwapIntervalEXT returns nothing, so the trap is the only way to learn of a
				// refusal.
				X11::cErrorTrap trap(display);
				swapInterval(display, i_deviceContext->window, i_interval);
				if (trap.Finish() != Success)
				{
					SetLastError(ErrorCodes::XRequestFailed);
					return eSwapIntervalResult::Failed;
				}
				return eSwapIntervalResult::Set;
			}
		}
		if (HasExtension(extensions, "GLX_MESA_swap_control"))
		{
			if (const auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(getAddress("glXSwapIntervalMESA")))
			{
				// Its own answer is a GLX error code (GLX_BAD_VALUE, GLX_BAD_CONTEXT), not an X error
				if (swapInterval(static_cast<unsigned int>(i_interval)) != 0)
				{
					SetLastError(ErrorCodes::XRequestFailed);
					return eSwapIntervalResult::Failed;
				}
				return eSwapIntervalResult::Set;
			}
		}
		return eSwapIntervalResult::NotOffered;
	}

	// Returns 0 whenever the rate can't be learned, so callers must treat 0 as unknown and not
	// divide by it.
	std::uint32_t GetDisplayRefreshRate(const tWindow i_window)
	{
		Display* const display = X11::GetMainDisplay();
		const ::Window window = X11::GetNativeWindow(i_window);
		if (!display || (window == 0))
		{
			return 0;
		}
		// Never closed: the library keeps its record of the extension on the display, which the
		// display's close releases through the library's own code
		static void* const library = ::dlopen("libXrandr.so.2", RTLD_LAZY | RTLD_LOCAL);
		// The static is set on the first call that gets this far, so a library that was missing
		// then counts as missing until the process ends.
		if (!library)
		{
			return 0;
		}
		std::uint32_t rate = 0;
		const auto getScreenInfo = reinterpret_cast<tGetScreenInfo>(::dlsym(library, "XRRGetScreenInfo"));
		const auto currentRate = reinterpret_cast<tConfigCurrentRate>(::dlsym(library, "XRRConfigCurrentRate"));
		const auto freeInfo = reinterpret_cast<tFreeScreenConfigInfo>(::dlsym(library, "XRRFreeScreenConfigInfo"));
		int eventBase = 0, errorBase = 0, opcode = 0;
		// Finding the functions shows only that the client library is there. The X server must
		// offer RANDR as well, which XQueryExtension asks.
		if (getScreenInfo && currentRate && freeInfo && XQueryExtension(display, "RANDR", &opcode, &eventBase, &errorBase))
		{
			X11::cErrorTrap trap(display);
			if (sScreenConfiguration* const configuration = getScreenInfo(display, window))
			{
				const short current = currentRate(configuration);
				// The rate is a signed short. Cast directly, -1 would become 4294967295, so
				// anything not above 0 is turned into unknown.
				rate = (current > 0) ? static_cast<std::uint32_t>(current) : 0;
				freeInfo(configuration);
			}
			// An error recorded along the way discards even a rate that was already read.
			if (trap.Finish() != Success)
			{
				rate = 0;
			}
		}
		return rate;
	}
}

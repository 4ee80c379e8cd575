// OpenGL on the web is the canvas's one WebGL 2 context (html5.h). The legacy context that function
// loading asks for and the real one are that same context: a reference is counted for each, and the
// context goes with the last. The context functions' names and the functions WebGL 2 lacks answer
// with functions that report their absence.
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/Web/WebPage.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace quellon::Platform
{
	struct sDeviceContext
	{
		tWindow window = nullptr;
	};
	struct sGlContext
	{
	};
	struct sLibrary
	{
	};
}

namespace
{
	using namespace quellon::Platform;

	EMSCRIPTEN_WEBGL_CONTEXT_HANDLE s_context = 0;
	unsigned s_references = 0;
	sGlContext s_contextObject;
	bool s_isCurrent = false;

	bool FailWith(const std::uint32_t i_error)
	{
		SetLastError(i_error);
		return false;
	}

	tGlContext AddContextReference()
	{
		if (s_context == 0)
		{
			EmscriptenWebGLContextAttributes attributes;
			emscripten_webgl_init_context_attributes(&attributes);
			attributes.majorVersion = 2;
			attributes.minorVersion = 0;
			attributes.alpha = EM_FALSE;
			attributes.depth = EM_TRUE;
			attributes.stencil = EM_TRUE;
			attributes.antialias = EM_FALSE;
			// The tests read the canvas's pixels after the frame was shown
			attributes.preserveDrawingBuffer = EM_TRUE;
			s_context = emscripten_webgl_create_context(Web::CanvasSelector, &attributes);
			if (s_context <= 0)
			{
				s_context = 0;
				SetLastError(ENODEV);
				return nullptr;
			}
		}
		++s_references;
		return &s_contextObject;
	}

	// What WebGL 2 doesn't have: the renderer treats these as optional
	void InvalidateBufferData(unsigned int) {}
	void ChoosePixelFormatStandIn() {}
	void CreateContextStandIn() {}
}

namespace quellon::Platform
{
	const char* const ChoosePixelFormatFunctionName = "webglChoosePixelFormat";
	const char* const CreateContextWithAttributesFunctionName = "webglCreateContext";

	tDeviceContext GetDeviceContext(const tWindow i_window)
	{
		if (!i_window)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return nullptr;
		}
		return new (std::nothrow) sDeviceContext{ i_window };
	}

	bool ReleaseDeviceContext(const tWindow i_window, const tDeviceContext i_deviceContext)
	{
		if (!i_deviceContext || (i_deviceContext->window != i_window))
		{
			return FailWith(EINVAL);
		}
		delete i_deviceContext;
		return true;
	}

	std::int32_t ChooseLegacyPixelFormat(const tDeviceContext i_deviceContext, const sLegacyPixelFormat&)
	{
		return i_deviceContext ? 1 : 0;
	}

	bool SetLegacyPixelFormat(const tDeviceContext i_deviceContext, const std::int32_t i_formatIndex)
	{
		return (i_deviceContext && (i_formatIndex == 1)) || FailWith(EINVAL);
	}

	tGlContext CreateLegacyContext(const tDeviceContext i_deviceContext)
	{
		if (!i_deviceContext)
		{
			SetLastError(EINVAL);
			return nullptr;
		}
		return AddContextReference();
	}

	bool MakeContextCurrent(const tDeviceContext, const tGlContext i_glContext)
	{
		if (!i_glContext)
		{
			s_isCurrent = false;
			return (emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS) || FailWith(ENODEV);
		}
		if ((i_glContext != &s_contextObject) || (s_context == 0))
		{
			return FailWith(EINVAL);
		}
		if (emscripten_webgl_make_context_current(s_context) != EMSCRIPTEN_RESULT_SUCCESS)
		{
			return FailWith(ENODEV);
		}
		s_isCurrent = true;
		return true;
	}

	tGlContext GetCurrentContext()
	{
		return s_isCurrent ? &s_contextObject : nullptr;
	}

	bool DeleteContext(const tGlContext i_glContext)
	{
		if ((i_glContext != &s_contextObject) || (s_references == 0))
		{
			return FailWith(EINVAL);
		}
		if (--s_references == 0)
		{
			emscripten_webgl_destroy_context(s_context);
			s_context = 0;
			s_isCurrent = false;
		}
		return true;
	}

	tGlFunction GetGlProcAddress(const char* const i_name)
	{
		if (std::strcmp(i_name, ChoosePixelFormatFunctionName) == 0)
		{
			return &ChoosePixelFormatStandIn;
		}
		if (std::strcmp(i_name, CreateContextWithAttributesFunctionName) == 0)
		{
			return &CreateContextStandIn;
		}
		if (std::strcmp(i_name, "glInvalidateBufferData") == 0)
		{
			return reinterpret_cast<tGlFunction>(&InvalidateBufferData);
		}
		if (void* const address = emscripten_webgl_get_proc_address(i_name))
		{
			return reinterpret_cast<tGlFunction>(address);
		}
		SetLastError(ENOENT);
		return nullptr;
	}

	// Every function the page has comes from the lookup above
	tLibrary LoadOpenGlLibrary()
	{
		SetLastError(ENOENT);
		return nullptr;
	}

	tGlFunction GetLibraryProcAddress(tLibrary, const char*)
	{
		SetLastError(ENOENT);
		return nullptr;
	}

	bool FreeLibrary(tLibrary)
	{
		return FailWith(EINVAL);
	}

	bool ChoosePixelFormat(tGlFunction, const tDeviceContext i_deviceContext, const sPixelFormatAttributes&, std::int32_t& o_formatIndex, std::uint32_t& o_formatCount)
	{
		// The context's attributes above are the one format
		o_formatIndex = i_deviceContext ? 1 : 0;
		o_formatCount = i_deviceContext ? 1 : 0;
		return i_deviceContext || FailWith(EINVAL);
	}

	bool SetPixelFormat(const tDeviceContext i_deviceContext, const std::int32_t i_formatIndex)
	{
		return (i_deviceContext && (i_formatIndex == 1)) || FailWith(EINVAL);
	}

	tGlContext CreateContextWithAttributes(tGlFunction, const tDeviceContext i_deviceContext, tGlContext, const sContextAttributes& i_attributes)
	{
		// WebGL 2 stands in for the 4.2 core profile that the renderer asks for: its shaders are
		// rewritten as GLSL ES 3.00 when they load
		if (!i_deviceContext)
		{
			SetLastError(EINVAL);
			return nullptr;
		}
		if ((i_attributes.majorVersion > 4) || ((i_attributes.majorVersion == 4) && (i_attributes.minorVersion > 2)))
		{
			SetLastError(ErrorCodes::InvalidVersion);
			return nullptr;
		}
		return AddContextReference();
	}

	bool SwapBuffers(const tDeviceContext i_deviceContext)
	{
		// The browser shows the canvas when the frame's callback returns
		return i_deviceContext || FailWith(EINVAL);
	}

	// The browser calls the frame's callback once per display refresh, whatever is asked: it always
	// waits, and can't be told not to
	eSwapIntervalResult SetSwapInterval(tDeviceContext, const std::int32_t i_interval)
	{
		return (i_interval == 1) ? eSwapIntervalResult::Set : eSwapIntervalResult::NotOffered;
	}

	// A page isn't told the display's rate
	std::uint32_t GetDisplayRefreshRate(tWindow)
	{
		return 0;
	}
}

/*
 * Creates and destroys the OpenGL context of a window. Initialize gets the window's device
 * context, gives it a pixel format, creates the OpenGL context and makes it current; each step
 * needs the one before, and the window must be set beforehand. CleanUp goes back in reverse order
 * and clears each handle, so it can run again from the destructor.
 */
#include "Engine/Graphics/sRenderingContext.h"

#include "Engine/Foundation/ExitOrder.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Platform/PlatformName.h"

#include <string>

namespace quellon::Graphics
{
	// A lower priority number means earlier set-up and later destruction, so the value decides
	// which objects can still use the context while they are destroyed at exit.
	sRenderingContext renderingContext __attribute__((init_priority(QUELLON_EXIT_ORDER_RENDERING_CONTEXT)));

	sRenderingContext::~sRenderingContext()
	{
		CleanUp();
	}

	cResultCode sRenderingContext::Initialize()
	{
		deviceContext = Platform::GetDeviceContext(window);
		if (!deviceContext)
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to get the device context");
			return ResultCodes::Failure;
		}
		{
			const Platform::sPixelFormatAttributes attributes;
			std::int32_t formatIndex = 0;
			std::uint32_t formatCount = 0;
			if (!Platform::ChoosePixelFormat(choosePixelFormatFunction, deviceContext, attributes, formatIndex, formatCount))
			{
				const auto errorText = System::GetLastErrorText(Platform::GetLastError());
				Log::Error(QUELLON_PLATFORM_NAME " failed to choose the closest pixel format: %s", errorText.c_str());
				return ResultCodes::Failure;
			}
			// The call can succeed without finding a match, so the count is checked before
			// formatIndex is used.
			if (formatCount == 0)
			{
				Log::Error(QUELLON_PLATFORM_NAME " couldn't find a pixel format that satisfied the desired attributes");
				return ResultCodes::Failure;
			}
			// The OpenGL context takes its pixel format from the device context, so this must
			// precede its creation.
			if (!Platform::SetPixelFormat(deviceContext, formatIndex))
			{
				const auto errorText = System::GetLastErrorText(Platform::GetLastError());
				Log::Error(QUELLON_PLATFORM_NAME " couldn't set the desired pixel format: %s", errorText.c_str());
				return ResultCodes::Failure;
			}
		}
		{
			Platform::sContextAttributes attributes;
			attributes.majorVersion = 4;
			attributes.minorVersion = 2;
			// A core profile can't draw without a vertex array object; each cMesh brings its own.
			attributes.coreProfile = true;
			glContext = Platform::CreateContextWithAttributes(createContextWithAttributesFunction, deviceContext, nullptr, attributes);
			if (!glContext)
			{
				// Read once, before other calls can replace it; the comparisons and the fallback
				// text need the same value.
				const std::uint32_t error = Platform::GetLastError();
				std::string message = QUELLON_PLATFORM_NAME " failed to create an OpenGL rendering context: ";
				// The lower 16 bits are also compared alone, so extra bits in the upper half don't
				// hide the reason: 0xC0071234 and 0x1234 both leave 0x1234.
				if ((error == Platform::ErrorCodes::InvalidVersion) || ((error & 0xFFFFu) == (Platform::ErrorCodes::InvalidVersion & 0xFFFFu)))
				{
					message += "The requested version number is invalid";
				}
				else if ((error == Platform::ErrorCodes::InvalidProfile) || ((error & 0xFFFFu) == (Platform::ErrorCodes::InvalidProfile & 0xFFFFu)))
				{
					message += "The requested profile is invalid";
				}
				else
				{
					message += System::GetLastErrorText(error);
				}
				Log::Error("%s", message.c_str());
				return ResultCodes::Failure;
			}
		}
		if (!Platform::MakeContextCurrent(deviceContext, glContext))
		{
			const auto errorText = System::GetLastErrorText(Platform::GetLastError());
			Log::Error(QUELLON_PLATFORM_NAME " failed to set the current OpenGL rendering context: %s", errorText.c_str());
			return ResultCodes::Failure;
		}
		return ResultCodes::Success;
	}

	cResultCode sRenderingContext::CleanUp()
	{
		auto result = ResultCodes::Success;
		if (glContext)
		{
			// The context is deleted only once it is no longer current; if unsetting it fails, the
			// deletion is skipped and Failure is returned.
			if (!Platform::MakeContextCurrent(deviceContext, nullptr))
			{
				const auto errorText = System::GetLastErrorText(Platform::GetLastError());
				Log::Error(QUELLON_PLATFORM_NAME " failed to unset the current OpenGL rendering context: %s", errorText.c_str());
				result = ResultCodes::Failure;
			}
			else if (!Platform::DeleteContext(glContext))
			{
				const auto errorText = System::GetLastErrorText(Platform::GetLastError());
				Log::Error(QUELLON_PLATFORM_NAME " failed to delete the OpenGL rendering context: %s", errorText.c_str());
				result = ResultCodes::Failure;
			}
			glContext = nullptr;
		}
		if (deviceContext)
		{
			// Comes after the OpenGL context, whose unsetting uses this handle, and before the
			// window is cleared, which this call needs.
			Platform::ReleaseDeviceContext(window, deviceContext);
			deviceContext = nullptr;
		}
		window = nullptr;
		return result;
	}
}

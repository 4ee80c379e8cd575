/*
 * Fetches the addresses of the functions listed in openGlFunctions and stores them in the
 * renderer's pointers. LoadOpenGlFunctions first builds a hidden window with a legacy context,
 * then asks for the names one by one, and finally tears the window down whether or not the lookup
 * succeeded. The partly built state travels in sHiddenContextWindow, whose null or zero fields
 * tell the tear-down what there is to release. Failure texts gather in one optional string:
 * creation and lookup replace it, the tear-down appends to it.
 */
#include "Engine/Graphics/OpenGlFunctionLoading.h"

#include "Engine/Foundation/System.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Window.h"

#include <cstdint>

namespace
{
	using namespace quellon;

	constexpr const char* HiddenWindowClassName = "QUELLON Hidden OpenGL Context Window Class";
	constexpr const char* HiddenWindowTitle = "QUELLON Hidden OpenGL Context Window";

	std::string GetLastErrorText()
	{
		return System::GetLastErrorText(Platform::GetLastError());
	}

	// Replaces the text, unlike AppendFailure; a null o_errorMessage drops the reason but the
	// failure is still returned.
	cResultCode FailWithLastError(std::string* const o_errorMessage, const char* const i_message)
	{
		if (o_errorMessage)
		{
			*o_errorMessage = i_message;
			*o_errorMessage += GetLastErrorText();
		}
		return ResultCodes::Failure;
	}

	void AppendFailure(cResultCode& io_result, std::string* const o_errorMessage, const std::string& i_message)
	{
		// Read first, because later calls could change the system's last error.
		const std::string errorText = GetLastErrorText();
		io_result = ResultCodes::Failure;
		if (o_errorMessage)
		{
			*o_errorMessage += i_message;
			*o_errorMessage += errorText;
		}
	}
}

namespace quellon::Graphics
{
	cResultCode LoadOpenGlFunctions(std::string* const o_errorMessage)
	{
		auto result = ResultCodes::Success;
		Platform::tInstance instance = nullptr;
		sHiddenContextWindow hiddenWindow;
		// The null instance makes this look up the program's own, which the tear-down then needs
		// to unregister the class.
		result = CreateHiddenContextWindow(instance, hiddenWindow, o_errorMessage);
		if (result.IsSuccess())
		{
			for (const auto& function : openGlFunctions)
			{
				// The first name without an address ends the loop: pointers earlier in the list
				// are set, the later ones stay as they were.
				const Platform::tGlFunction address = GetOpenGlFunction(function.name, o_errorMessage);
				if (!address)
				{
					result = ResultCodes::Failure;
					break;
				}
				function.store(address);
			}
		}
		// Also runs after a failed creation, which leaves behind whatever it had made.
		const auto destroyResult = DestroyHiddenContextWindow(instance, hiddenWindow, o_errorMessage);
		ResultCodes::KeepFirstFailure(result, destroyResult);
		return result;
	}

	// Asks the driver first and the OpenGL library's own exports second.
	Platform::tGlFunction GetOpenGlFunction(const char* const i_name, std::string* const o_errorMessage)
	{
		const Platform::tGlFunction address = Platform::GetGlProcAddress(i_name);
		const auto value = reinterpret_cast<std::intptr_t>(address);
		// Some drivers answer these for names they don't know
		if ((value != 0) && (value != 1) && (value != 2) && (value != 3) && (value != -1))
		{
			return address;
		}
		std::string errorText;
		bool hasErrorText = false;
		// Only a null answer has its system error read here. After an answer of 2, say, the text
		// comes from the failed library lookup instead; if the library can't be loaded either, the
		// message ends after the quoted name.
		if (value == 0)
		{
			errorText = GetLastErrorText();
			hasErrorText = true;
		}
		if (const Platform::tLibrary library = Platform::LoadOpenGlLibrary())
		{
			const Platform::tGlFunction libraryAddress = Platform::GetLibraryProcAddress(library, i_name);
			// Fetched before FreeLibrary, which may overwrite the last error.
			const std::uint32_t lookUpError = Platform::GetLastError();
			// The program holds the library already, so the address stays valid
			Platform::FreeLibrary(library);
			if (libraryAddress)
			{
				return libraryAddress;
			}
			if (!hasErrorText)
			{
				errorText = System::GetLastErrorText(lookUpError);
				hasErrorText = true;
			}
		}
		if (o_errorMessage)
		{
			*o_errorMessage = QUELLON_PLATFORM_NAME " failed to find the address of the OpenGL function \"";
			*o_errorMessage += i_name;
			*o_errorMessage += "\"";
			if (hasErrorText)
			{
				*o_errorMessage += ": ";
				*o_errorMessage += errorText;
			}
		}
		return nullptr;
	}

	// Stores each handle as soon as it exists, so that after a failure at any step the tear-down
	// finds what was made.
	cResultCode CreateHiddenContextWindow(Platform::tInstance& io_instance, sHiddenContextWindow& io_hiddenWindow, std::string* const o_errorMessage)
	{
		if (!io_instance)
		{
			io_instance = Platform::GetProgramInstance();
			if (!io_instance)
			{
				return FailWithLastError(o_errorMessage, QUELLON_PLATFORM_NAME " failed to get the current instance handle: ");
			}
		}
		{
			Platform::sWindowClass windowClass;
			windowClass.className = HiddenWindowClassName;
			windowClass.procedure = Platform::DefaultWindowProcedure;
			windowClass.instance = io_instance;
			io_hiddenWindow.windowClass = Platform::RegisterWindowClass(windowClass);
			if (io_hiddenWindow.windowClass == 0)
			{
				return FailWithLastError(o_errorMessage, QUELLON_PLATFORM_NAME " failed to register the hidden OpenGL context window's class: ");
			}
		}
		io_hiddenWindow.window = Platform::CreateWindow(io_hiddenWindow.windowClass, HiddenWindowTitle, Platform::eWindowStyle::Hidden, io_instance, nullptr);
		if (!io_hiddenWindow.window)
		{
			return FailWithLastError(o_errorMessage, QUELLON_PLATFORM_NAME " failed to create the hidden OpenGL context window: ");
		}
		io_hiddenWindow.deviceContext = Platform::GetDeviceContext(io_hiddenWindow.window);
		if (!io_hiddenWindow.deviceContext)
		{
			// No system error text is added for this failure, unlike for the others in this
			// function.
			if (o_errorMessage)
			{
				*o_errorMessage = QUELLON_PLATFORM_NAME " failed to get the hidden OpenGL device context";
			}
			return ResultCodes::Failure;
		}
		// The device context needs a pixel format before a rendering context can be created for
		// it; an index of 0 means that none was found.
		const Platform::sLegacyPixelFormat pixelFormat;
		const std::int32_t formatIndex = Platform::ChooseLegacyPixelFormat(io_hiddenWindow.deviceContext, pixelFormat);
		if (formatIndex == 0)
		{
			return FailWithLastError(o_errorMessage, QUELLON_PLATFORM_NAME " couldn't choose the closest pixel format for the hidden OpenGL context window: ");
		}
		if (!Platform::SetLegacyPixelFormat(io_hiddenWindow.deviceContext, formatIndex))
		{
			const std::string message = QUELLON_PLATFORM_NAME " couldn't set the desired pixel format " + std::to_string(formatIndex) + " for the hidden OpenGL context window: ";
			return FailWithLastError(o_errorMessage, message.c_str());
		}
		io_hiddenWindow.glContext = Platform::CreateLegacyContext(io_hiddenWindow.deviceContext);
		if (!io_hiddenWindow.glContext)
		{
			return FailWithLastError(o_errorMessage, QUELLON_PLATFORM_NAME " failed to create a hidden OpenGL rendering context: ");
		}
		// The lookup answers for the calling thread's current context, so this has to succeed
		// before any name is asked for.
		if (!Platform::MakeContextCurrent(io_hiddenWindow.deviceContext, io_hiddenWindow.glContext))
		{
			return FailWithLastError(o_errorMessage, QUELLON_PLATFORM_NAME " failed to set the current OpenGL rendering context for the hidden window: ");
		}
		return ResultCodes::Success;
	}

	// Releases in the reverse order of creation. Each handle is cleared even if its release
	// failed, so a second call skips it.
	cResultCode DestroyHiddenContextWindow(const Platform::tInstance i_instance, sHiddenContextWindow& io_hiddenWindow, std::string* const o_errorMessage)
	{
		auto result = ResultCodes::Success;
		if (io_hiddenWindow.glContext)
		{
			// If making it current had failed, another context or none is current, and that is
			// left alone.
			if (Platform::GetCurrentContext() == io_hiddenWindow.glContext)
			{
				if (!Platform::MakeContextCurrent(io_hiddenWindow.deviceContext, nullptr))
				{
					AppendFailure(result, o_errorMessage, "\n" QUELLON_PLATFORM_NAME " failed to unset the current hidden OpenGL device context: ");
				}
			}
			if (!Platform::DeleteContext(io_hiddenWindow.glContext))
			{
				AppendFailure(result, o_errorMessage, "\n" QUELLON_PLATFORM_NAME " failed to delete the hidden OpenGL rendering context: ");
			}
			io_hiddenWindow.glContext = nullptr;
		}
		// Has to come before the window is destroyed, since the release names the window.
		if (io_hiddenWindow.deviceContext && io_hiddenWindow.window)
		{
			Platform::ReleaseDeviceContext(io_hiddenWindow.window, io_hiddenWindow.deviceContext);
			io_hiddenWindow.deviceContext = nullptr;
		}
		if (io_hiddenWindow.window)
		{
			if (!Platform::DestroyWindow(io_hiddenWindow.window))
			{
				AppendFailure(result, o_errorMessage, "\n" QUELLON_PLATFORM_NAME " failed to destroy the hidden OpenGL context window: ");
			}
			io_hiddenWindow.window = nullptr;
		}
		// A class can't be unregistered while a window of it still exists, so this comes last.
		if (io_hiddenWindow.windowClass != 0)
		{
			if (!Platform::UnregisterWindowClass(io_hiddenWindow.windowClass, i_instance))
			{
				AppendFailure(result, o_errorMessage,
					"\n" QUELLON_PLATFORM_NAME " failed to unregister the hidden OpenGL context window's class \"" + std::to_string(io_hiddenWindow.windowClass) + "\": ");
			}
			io_hiddenWindow.windowClass = 0;
		}
		return result;
	}
}


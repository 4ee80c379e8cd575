#include "Engine/Application/Run.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/UserMessage.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Window.h"

std::int32_t quellon::Application::Run(iApplication& io_application, const sStartupArguments& i_arguments)
{
	std::int32_t exitCode = 0;
	if (io_application.InitializeAll(i_arguments).IsSuccess())
	{
		Log::Message("The application was successfully initialized");
		// Never blocks in the queue: the pace is set by the renderer's wait for a frame
		Platform::sMessage message;
		while (true)
		{
			if (Platform::PeekMessage(message))
			{
				Platform::TranslateMessage(message);
				Platform::DispatchMessage(message);
				if (message.message == Platform::Messages::Quit)
				{
					exitCode = static_cast<std::int32_t>(static_cast<std::intptr_t>(message.wParam));
					break;
				}
			}
			else
			{
				Graphics::RenderFrame();
			}
		}
		io_application.CleanUpAll();
	}
	else
	{
		Log::Error("Application initialization failed!");
		UserMessage::Show("Initialization failed! (Check the log file for details.) This program will now exit.");
		io_application.CleanUpAll();
		exitCode = 1;
	}
	return exitCode;
}

#include "Engine/Application/Run.h"

#include "Engine/Foundation/ExitOrder.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Foundation/UserMessage.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/MainLoop.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Window.h"

#include <cstring>

namespace
{
	void SayWhatEndsTheRun(const char* const i_request)
	{
		quellon::Log::Message("The program was asked to end by %s", i_request);
	}

	// A Ctrl-C while an ending's clean-up runs ends the process at once, with every line written so
	// far in the file and the file closed
	void EndAtOnce(const char* const i_request)
	{
		if (quellon::Platform::GetEndRequestSignal() != 0)
		{
			quellon::Log::Message("The program was asked again to end by %s, so it ends at once and its clean-up is cut short", i_request);
		}
		else
		{
			quellon::Log::Message("The program was asked to end by %s while it was ending, so it ends at once and its clean-up is cut short", i_request);
		}
		quellon::Log::EndForImmediateExit(true);
	}

	// Nothing of the program can be cleaned up without its display: the log tells why, and the
	// process ends at once with 1 (the platform ends it when this returns)
	void EndWithoutTheDisplay(const std::uint32_t i_error)
	{
		quellon::Log::Error(QUELLON_PLATFORM_NAME " lost the connection to the display: %s", quellon::System::GetLastErrorText(i_error).c_str());
		quellon::Log::EndForImmediateExit(true);
	}

	// Destroyed after every other object that may still log at exit, so a run that a signal ended
	// ends by that signal only once all of them have run
	class cProcessEnd
	{
	public:
		cProcessEnd() noexcept = default;
		~cProcessEnd() { quellon::Platform::EndByRequestSignal(); }
		cProcessEnd(const cProcessEnd&) = delete;
		cProcessEnd& operator=(const cProcessEnd&) = delete;
	};
	cProcessEnd s_processEnd __attribute__((init_priority(QUELLON_EXIT_ORDER_PROCESS_END)));

	struct sMainLoopState
	{
		quellon::Application::iApplication* application;
		quellon::Application::tFramePresentedHook afterEachFrame;
		void* context;
	};

	// The main thread's messages until none waits, then a frame; false at Quit. Never blocks in
	// the queue: the pace is set by the renderer's wait for a frame (the loop thread keeps the
	// frame rate's timer; the swap waits where the display paces it). On the web this is the
	// callback of each browser frame (Platform::RunMainLoop).
	bool RunMainLoopIteration(void* const io_state, std::int32_t& o_exitCode)
	{
		const auto& state = *static_cast<const sMainLoopState*>(io_state);
		quellon::Platform::sMessage message;
		while (quellon::Platform::PeekMessage(message))
		{
			quellon::Platform::TranslateMessage(message);
			quellon::Platform::DispatchMessage(message);
			if (message.message == quellon::Platform::Messages::Quit)
			{
				o_exitCode = static_cast<std::int32_t>(static_cast<std::intptr_t>(message.wParam));
				return false;
			}
		}
		if (quellon::Graphics::RenderFrame() && state.afterEachFrame)
		{
			state.afterEachFrame(state.context);
		}
		return true;
	}

	void EndMainLoop(void* const io_state)
	{
		static_cast<const sMainLoopState*>(io_state)->application->CleanUpAll();
	}
}

std::int32_t quellon::Application::Run(iApplication& io_application, const sStartupArguments& i_arguments)
{
	return Run(io_application, i_arguments, nullptr, nullptr);
}

std::int32_t quellon::Application::Run(iApplication& io_application, const sStartupArguments& i_arguments, const tFramePresentedHook i_afterEachFrame,
	void* const io_context)
{
	// Before any thread starts, so the request signals reach only the thread that waits for them.
	// Without it the signals keep their default, which is no reason not to run.
	if (!Platform::WatchEndRequests(&SayWhatEndsTheRun, &EndAtOnce))
	{
		Log::Error(QUELLON_PLATFORM_NAME " failed to start watching for requests to end the program: %s",
			System::GetLastErrorText(Platform::GetLastError()).c_str());
	}
	Platform::SetDisplayLostHandler(&EndWithoutTheDisplay);
	// After the signals are blocked, so that they never reach the echo's thread
	static_cast<void>(Log::EchoToTerminal());

	std::int32_t exitCode = 0;
	if (io_application.InitializeAll(i_arguments).IsSuccess())
	{
		Log::Message("The application was successfully initialized");
		sMainLoopState state{ &io_application, i_afterEachFrame, io_context };
		exitCode = Platform::RunMainLoop(&RunMainLoopIteration, &EndMainLoop, &state);
	}
	else
	{
		Log::Error("Application initialization failed!");
		if (const char* const reason = Log::GetOpeningFailure())
		{
			// There is no log file of this run to look in
			UserMessage::Show("Initialization failed! (The log file \"%s\" can't be opened: %s.) This program will now exit.", Log::GetFileName(), reason);
		}
		else if (std::strcmp(Log::GetFileName(), Log::DefaultFileName) != 0)
		{
			// An application's own log, which its user would not know to look for
			UserMessage::Show("Initialization failed! (Check the log file \"%s\" for details.) This program will now exit.", Log::GetFileName());
		}
		else
		{
			UserMessage::Show("Initialization failed! (Check the log file for details.) This program will now exit.");
		}
		io_application.CleanUpAll();
		exitCode = 1;
	}
	return exitCode;
}

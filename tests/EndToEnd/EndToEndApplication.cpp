// A small application for the end-to-end tests of the framework, on the real backend. What it
// does is chosen on its command line:
//   --exit-code N         X held down calls Exit(N) from the application loop thread
// It clears every frame to one colour, so a test can see that frames are drawn.
#include "Engine/Application/Run.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Window.h"

#include <cstdlib>
#include <cstring>

namespace
{
	using namespace quellon;

	class cEndToEndApplication : public Application::iApplication
	{
	public:
		std::int32_t exitCodeOnX = 0;

	private:
		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override
		{
			o_width = 320;
			o_height = 240;
		}
		void UpdateFromInput() override
		{
			if ((Platform::GetAsyncKeyState('X') & 0xFFFE) != 0)
			{
				Exit(exitCodeOnX);
			}
		}
		void SubmitRenderData(float, float) override
		{
			Graphics::SetClearColor(0.0f, 0.5f, 1.0f);
		}
		cResultCode Initialize() override
		{
			return ResultCodes::Success;
		}
		cResultCode CleanUp() override
		{
			Log::Message("The end-to-end application cleaned up");
			return ResultCodes::Success;
		}
		const char* GetWindowTitle() const override { return "End-to-end application"; }
		const char* GetWindowClassName() const override { return "Quellon End-to-End Application Window Class"; }
	};
}

int main(const int i_argumentCount, char** const i_arguments)
{
	int exitCode = 0;
	{
		cEndToEndApplication application;
		for (int i = 1; i < i_argumentCount; ++i)
		{
			if ((std::strcmp(i_arguments[i], "--exit-code") == 0) && ((i + 1) < i_argumentCount))
			{
				application.exitCodeOnX = static_cast<std::int32_t>(std::atoi(i_arguments[++i]));
			}
		}
		Application::sStartupArguments arguments;
		arguments.instance = Platform::GetProgramInstance();
		arguments.commandLine = "";
		arguments.showCommand = Platform::ShowNormal;
		exitCode = Application::Run(application, arguments);
	}
	return exitCode;
}

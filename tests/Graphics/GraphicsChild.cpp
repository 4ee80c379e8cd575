// A whole program around the renderer, for what only a separate process can show:
//   initialize    initializes the renderer on a main window; exit code 0 on success, 1 on failure
//   leak-effect   loads an effect, never releases it, and shuts down normally

#include "GraphicsTestSupport.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"

#include <cstring>

namespace
{
	using namespace quellon;

	int Run(const char* const i_mode)
	{
		if (Log::Initialize().IsFailure())
		{
			return 3;
		}
		int exitCode = 0;
		{
			Tests::cMainWindow window;
			Graphics::sInitializationParameters parameters;
			parameters.mainWindow = window.Get();
			if (Graphics::Initialize(parameters).IsFailure())
			{
				exitCode = 1;
			}
			else if (std::strcmp(i_mode, "leak-effect") == 0)
			{
				Graphics::cEffect* effect = nullptr;
				if (Graphics::cEffect::Load("data/Shaders/Fragment/color.shader", effect).IsFailure())
				{
					exitCode = 2;
				}
			}
			if (Graphics::CleanUp().IsFailure() && (exitCode == 0))
			{
				exitCode = 4;
			}
		}
		Log::CleanUp();
		return exitCode;
	}
}

int main(const int i_argumentCount, char** const i_arguments)
{
	if (i_argumentCount != 2)
	{
		return 5;
	}
	return Run(i_arguments[1]);
}

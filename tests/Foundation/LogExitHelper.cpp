// Runs the log through a whole process: its first use, a clean-up, an exit handler that still
// logs, and a message after the log's own exit handler has destroyed the stream.
//   quellon_log_exit_helper first   first use only (the log closes itself at exit)
//   quellon_log_exit_helper exit    the whole exit sequence
#include "Engine/Foundation/Log.h"

#include <cstring>

namespace
{
	bool s_shouldLogAtExit = false;

	// Destroyed before the log's stream (constructed after it), like the engine's own exit handlers
	struct sLateCleanUp
	{
		~sLateCleanUp()
		{
			if (s_shouldLogAtExit)
			{
				quellon::Log::Message("An exit handler logged");
			}
		}
	} s_lateCleanUp;

	// Destructor functions run after every exit handler, so after the stream was destroyed
	__attribute__((destructor)) void LogAfterTheStreamWasDestroyed()
	{
		if (s_shouldLogAtExit)
		{
			quellon::Log::Message("Logged after the log was destroyed");
		}
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	if ((i_argumentCount == 2) && (std::strcmp(i_arguments[1], "first") == 0))
	{
		return (quellon::Log::Initialize().IsSuccess() && quellon::Log::Message("Main ran").IsSuccess()) ? 0 : 1;
	}
	if ((i_argumentCount == 2) && (std::strcmp(i_arguments[1], "exit") == 0))
	{
		s_shouldLogAtExit = true;
		quellon::Log::Message("Main ran");
		return quellon::Log::CleanUp().IsSuccess() ? 0 : 1;
	}
	return 2;
}

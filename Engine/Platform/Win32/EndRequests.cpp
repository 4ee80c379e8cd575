// A Windows program hears of the end of the session through its main window's messages, and it has
// no display connection to lose: nothing to watch here
#include "Engine/Platform/EndRequests.h"

#include <cstdlib>

bool quellon::Platform::WatchEndRequests(tEndRequestHandler, tImmediateEndHandler)
{
	return true;
}

void quellon::Platform::BeginEnding()
{
}

int quellon::Platform::GetEndRequestSignal()
{
	return 0;
}

void quellon::Platform::SayEndRequest()
{
}

void quellon::Platform::EndByRequestSignal()
{
}

void quellon::Platform::SetDisplayLostHandler(tDisplayLostHandler)
{
}

bool quellon::Platform::EndRequests::TakeRequest()
{
	return false;
}

quellon::Platform::tDisplayLostHandler quellon::Platform::EndRequests::GetDisplayLostHandler()
{
	return nullptr;
}

void quellon::Platform::EndProcessNow(const std::int32_t i_exitCode)
{
	std::_Exit(i_exitCode);
}

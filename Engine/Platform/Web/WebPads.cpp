// The page reads no pads yet: the reader runs and finds none, so the game plays from the keyboard
#include "Engine/Platform/Pads.h"

bool quellon::Platform::StartPadReader()
{
	return true;
}

void quellon::Platform::StopPadReader() {}

// The test backend with the real evdev pad reader in place of the test's pads, for the game's
// cases in the pad guest: a fresh start stops the reader and forgets its pads
#include "Engine/Platform/PadState.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Test/TestState.h"

void quellon::Platform::Test::ResetPads()
{
	StopPadReader();
	PadState::Reset();
}

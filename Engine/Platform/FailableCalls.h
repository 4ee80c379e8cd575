#pragma once

// The front's calls that tests can make fail on demand, before their arguments are looked at, in
// the order of Hooks::eFailableCall; the test backend's FailNextCall takes the same names
// (Test/TestPlatform.h). Only the platform layer and test programs include this.
#define QUELLON_FAILABLE_CALLS(X) \
	X(RegisterWindowClass) \
	X(UnregisterWindowClass) \
	X(CreateWindow) \
	X(DestroyWindow) \
	X(SetWindowUserData) \
	X(GetWindowRect) \
	X(GetClientRect) \
	X(MoveWindow)

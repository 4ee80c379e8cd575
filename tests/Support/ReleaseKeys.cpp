// A Windows test tool that the Wine launchers of the programs that read the keys run first
// (quellon_wine_launcher with KEYBOARD, cmake/QuellonOptions.cmake): it lets go of every key that the
// Wine session still holds down. A key that a test held until the previous
// program ended (Escape, to end it) is released in the X server after that program's window is
// gone, so Wine never sees the release and keeps the key down for the session; the next program
// would poll it as pressed (it then ended before its first frame, taking Escape as the user's).
// Prints each key it can't let go of to standard error and then exits with 1.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

namespace
{
	bool IsMouseButton(const int i_virtualKey)
	{
		return (i_virtualKey == VK_LBUTTON) || (i_virtualKey == VK_RBUTTON) || (i_virtualKey == VK_MBUTTON) || (i_virtualKey == VK_XBUTTON1)
			|| (i_virtualKey == VK_XBUTTON2);
	}

	bool IsDown(const int i_virtualKey)
	{
		return (static_cast<unsigned short>(::GetAsyncKeyState(i_virtualKey)) & 0x8000u) != 0;
	}
}

int main()
{
	for (int key = 1; key < 256; ++key)
	{
		if (!IsMouseButton(key) && IsDown(key))
		{
			INPUT release{};
			release.type = INPUT_KEYBOARD;
			release.ki.wVk = static_cast<WORD>(key);
			release.ki.dwFlags = KEYEVENTF_KEYUP;
			::SendInput(1, &release, sizeof(release));
		}
	}
	int result = 0;
	for (int key = 1; key < 256; ++key)
	{
		if (!IsMouseButton(key) && IsDown(key))
		{
			std::fprintf(stderr, "quellon-release-keys: the Wine session holds the key 0x%02X down and doesn't let it go\n", key);
			result = 1;
		}
	}
	return result;
}

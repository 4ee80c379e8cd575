#include "Engine/Platform/MessageBox.h"
#include "Engine/Platform/Win32/Win32Internal.h"

void quellon::Platform::ShowMessageBox(const tWindow i_owner, const char* const i_text, const char* const i_caption)
{
	// The callers convert, so the texts are valid here; a failed conversion still shows the box
	std::wstring text, caption;
	Win32::ToWide(i_text, text);
	Win32::ToWide(i_caption, caption);
	// A box's modal loop ends at once on a quit message. One may already wait here: the main window
	// posts it when it is destroyed, also during a failed start before the box that reports it.
	// It is held back while the box is shown and posted again afterwards, with its exit code.
	MSG quit{};
	const bool isQuitWaiting = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
	// Its result is not looked at: there is only the OK button
	::MessageBoxW(Win32::ToHandle(i_owner), text.c_str(), caption.c_str(), MB_ICONINFORMATION);
	if (isQuitWaiting)
	{
		::PostQuitMessage(static_cast<int>(quit.wParam));
	}
}

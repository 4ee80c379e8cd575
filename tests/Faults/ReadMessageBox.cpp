// A Windows test tool that the failed-start table runs under Wine beside the program: it finds the
// shown message boxes (system dialogs) with the caption given as its argument and prints how many
// there are and, for each, the text that its text control shows, as UTF-8:
//
//     boxes: N
//     text: ...
//
// Under Wine a box's text is drawn by Wine into its own X window, so the test on the Linux side
// can't read it from the X server as it does the Linux program's box.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
	std::wstring GetText(const HWND i_window)
	{
		std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(i_window)) + 1, L'\0');
		text.resize(static_cast<std::size_t>(::GetWindowTextW(i_window, text.data(), static_cast<int>(text.size()))));
		return text;
	}

	std::wstring GetClassName(const HWND i_window)
	{
		wchar_t name[256] = {};
		::GetClassNameW(i_window, name, 256);
		return name;
	}

	std::string ToUtf8(const std::wstring& i_text)
	{
		if (i_text.empty())
		{
			return {};
		}
		const int size = ::WideCharToMultiByte(CP_UTF8, 0, i_text.c_str(), static_cast<int>(i_text.size()), nullptr, 0, nullptr, nullptr);
		std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
		::WideCharToMultiByte(CP_UTF8, 0, i_text.c_str(), static_cast<int>(i_text.size()), text.data(), size, nullptr, nullptr);
		return text;
	}

	struct sSearch
	{
		std::wstring caption;
		std::vector<HWND> boxes;
	};

	BOOL CALLBACK CollectBox(const HWND i_window, const LPARAM i_search)
	{
		auto& search = *reinterpret_cast<sSearch*>(i_search);
		// Message boxes are dialogs of the system's dialog class
		if (::IsWindowVisible(i_window) && (GetClassName(i_window) == L"#32770") && (GetText(i_window) == search.caption))
		{
			search.boxes.push_back(i_window);
		}
		return TRUE;
	}

	// The box's text is its one static control with text (the icon is a static control without)
	BOOL CALLBACK PrintText(const HWND i_child, LPARAM)
	{
		const std::wstring text = GetText(i_child);
		if ((_wcsicmp(GetClassName(i_child).c_str(), L"Static") == 0) && !text.empty())
		{
			std::printf("text: %s\n", ToUtf8(text).c_str());
		}
		return TRUE;
	}
}

int wmain(const int i_argumentCount, wchar_t** const i_arguments)
{
	if (i_argumentCount != 2)
	{
		std::fprintf(stderr, "usage: quellon-read-message-box CAPTION\n");
		return 2;
	}
	sSearch search;
	search.caption = i_arguments[1];
	::EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
	std::printf("boxes: %u\n", static_cast<unsigned int>(search.boxes.size()));
	for (const HWND box : search.boxes)
	{
		::EnumChildWindows(box, PrintText, 0);
	}
	std::fflush(stdout);
	return 0;
}

#pragma once

// What the web backend's parts share: the page's canvas and the page's own elements
namespace quellon::Platform::Web
{
	inline constexpr const char* CanvasSelector = "#canvas";
	inline constexpr unsigned CanvasWindowId = 1;
	inline constexpr unsigned HiddenWindowId = 2;

	// The main window's title, shown as the line above the canvas; from any thread
	void SetStatusLine(const char* i_text);
}

#pragma once

#include "Engine/Platform/Types.h"

// Window classes, windows and their procedure. A class name is also the window's WM_CLASS, so
// another thread (or process) can find the window by class.
namespace quellon::Platform
{
	namespace Messages
	{
		inline constexpr std::uint32_t Destroy = 0x0002;
		inline constexpr std::uint32_t SetText = 0x000C;
		inline constexpr std::uint32_t Close = 0x0010;
		// Windows only: the session ends (logoff, shut-down); EndSession's wParam is true when it
		// really ends, and the system ends the process soon after the window answers
		inline constexpr std::uint32_t QueryEndSession = 0x0011;
		inline constexpr std::uint32_t Quit = 0x0012;
		inline constexpr std::uint32_t EndSession = 0x0016;
		inline constexpr std::uint32_t NcCreate = 0x0081;
		inline constexpr std::uint32_t NcDestroy = 0x0082;
	}

	using tWindowProcedure = std::intptr_t (*)(tWindow i_window, std::uint32_t i_message, std::uintptr_t i_wParam, std::intptr_t i_lParam);

	// What NcCreate's lParam points at
	struct sCreateStruct
	{
		void* creationParameter = nullptr;
	};

	struct sWindowClass
	{
		const char* className = nullptr;    // UTF-8
		tWindowProcedure procedure = nullptr;
		tInstance instance = nullptr;
		// Icon resource identifiers of the program, or null for the system's default application icon
		const std::uint16_t* largeIcon = nullptr;
		const std::uint16_t* smallIcon = nullptr;
	};

	enum class eWindowStyle : std::uint8_t
	{
		// A title bar with a close box and a minimize box; no sizing border, no maximize box
		Main,
		// Never shown
		Hidden,
	};

	// 0 on failure, with the last error set
	tAtom RegisterWindowClass(const sWindowClass& i_class);
	bool UnregisterWindowClass(tAtom i_class, tInstance i_instance);

	// The procedure sees NcCreate (lParam: sCreateStruct*) before this returns; returning 0 from
	// it makes the creation fail. Null on failure, with the last error set. The window is not shown.
	tWindow CreateWindow(tAtom i_class, const char* i_title, eWindowStyle i_style, tInstance i_instance, void* i_creationParameter);
	// The procedure sees NcDestroy last
	bool DestroyWindow(tWindow i_window);
	// Close destroys the window; everything else does nothing and returns 0
	std::intptr_t DefaultWindowProcedure(tWindow i_window, std::uint32_t i_message, std::uintptr_t i_wParam, std::intptr_t i_lParam);

	// Returns the previous user data; 0 with a last error other than 0 means that it failed
	void* SetWindowUserData(tWindow i_window, void* i_userData);
	void* GetWindowUserData(tWindow i_window);

	// The outer rectangle (frame included, where a window manager gives frame extents)
	bool GetWindowRect(tWindow i_window, sRect& o_rect);
	// left and top are 0; right and bottom are the client size
	bool GetClientRect(tWindow i_window, sRect& o_rect);
	bool MoveWindow(tWindow i_window, std::int32_t i_x, std::int32_t i_y, std::int32_t i_width, std::int32_t i_height, bool i_repaint);
	void ShowWindow(tWindow i_window, std::int32_t i_showCommand);
	inline constexpr std::int32_t ShowNormal = 1;

	// The program's instance (module) handle
	tInstance GetProgramInstance();
}

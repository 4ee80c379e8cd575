#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>

struct lua_State;

// The user's settings from the Lua script settings.ini in the current directory: the main window's
// resolution and the frame rate. The script runs once per process, on the first read.
namespace quellon::Settings
{
	// Runs settings.ini the first time; later calls return the stored result
	cResultCode Load();
	// Processes settings.ini now, whatever ran before: the step that Load runs once. Sets the value
	// results and values but not loadResult. For tools that run many files in one process.
	cResultCode ProcessFile();

	// Each succeeds only when the file was processed and its value was accepted
	cResultCode ReadResolutionWidth(std::uint16_t& o_width);
	cResultCode ReadResolutionHeight(std::uint16_t& o_height);
	// Frames per second, 0 for as fast as the machine draws; without the global (no line in the log)
	// it fails with Unset and the frames follow the display
	cResultCode ReadFrameRate(std::uint16_t& o_framesPerSecond);

	// The frame rates that a settings file may ask for besides 0
	inline constexpr std::int64_t MinimumFrameRate = 10;
	inline constexpr std::int64_t MaximumFrameRate = 1000;

	// Lua's panic function while the settings run: jumps back into Load and never returns to Lua
	[[noreturn]] int Panic(lua_State* io_luaState);

	// Unset until the file was processed
	extern cResultCode loadResult;
	extern cResultCode widthResult;
	extern std::uint16_t width;
	extern cResultCode heightResult;
	extern std::uint16_t height;
	extern cResultCode frameRateResult;
	extern std::uint16_t frameRate;
}

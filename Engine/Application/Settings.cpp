#include "Engine/Application/Settings.h"
#include "Engine/Application/SettingsStrings.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Platform/EndRequests.h"
#include "Engine/Platform/Files.h"

#include <lua.hpp>

#include <chrono>
#include <cinttypes>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace quellon::Settings
{
	cResultCode loadResult = ResultCodes::Unset;
	cResultCode widthResult = ResultCodes::Failure;
	std::uint16_t width = 0;
	cResultCode heightResult = ResultCodes::Failure;
	std::uint16_t height = 0;
	cResultCode frameRateResult = ResultCodes::Unset;
	std::uint16_t frameRate = 0;

	namespace
	{
		constexpr const char* fileName = "settings.ini";
		constexpr std::int64_t maximumResolution = 0xFFFF;
		// Far more than any settings script needs (well under a second of Lua)
		constexpr int maximumInstructionCount = 50000000;
		// Far more than assignments need (a few kilobytes), far less than a script that doubles a
		// string in a loop would take
		constexpr std::size_t maximumMemory = 4u << 20;

		// What the script's state holds now, and whether a request was refused for the limit
		struct sMemory
		{
			std::size_t inUse = 0;
			bool isOverLimit = false;
		};
		sMemory memory;

		// Lua's allocator with a ceiling: a request past it fails as a full heap would, so Lua
		// collects its garbage, tries again and then stops the script with a memory error
		void* Allocate(void* const io_userData, void* const io_block, const std::size_t i_oldSize, const std::size_t i_newSize)
		{
			sMemory& usage = *static_cast<sMemory*>(io_userData);
			// Without a block the old size names the kind of object, not a size
			const std::size_t oldSize = io_block ? i_oldSize : 0;
			if (i_newSize == 0)
			{
				std::free(io_block);
				usage.inUse -= oldSize;
				return nullptr;
			}
			if ((i_newSize > oldSize) && ((i_newSize - oldSize) > (maximumMemory - usage.inUse)))
			{
				usage.isOverLimit = true;
				return nullptr;
			}
			void* const block = std::realloc(io_block, i_newSize);
			if (block)
			{
				usage.inUse = usage.inUse - oldSize + i_newSize;
			}
			return block;
		}

		// The text of Lua's memory error, or the limit when the limit refused the memory
		const char* DescribeMemoryError(const char* const i_luaText, char (&o_buffer)[128])
		{
			if (!memory.isOverLimit)
			{
				return i_luaText;
			}
			std::snprintf(o_buffer, sizeof(o_buffer), "the script was stopped when it needed more than %u MiB of memory",
				static_cast<unsigned int>(maximumMemory >> 20));
			return o_buffer;
		}

		// The recovery point of a panic. Lua is C and reports a panic by calling Panic, from which
		// a C++ exception must not travel back through Lua's frames; a non-local jump may. So Panic
		// jumps back to the setjmp in RunWithPanicRecovery. No object with a destructor lives in any
		// frame that the jump skips (the steps below hold only plain values), and what Load needs
		// after the jump lives here in static storage rather than in locals that the jump could
		// leave indeterminate.
		std::jmp_buf recoveryPoint;
		lua_State* luaState = nullptr;
		bool isEnvironmentPushed = false;
		bool isPanicking = false;

		// The text of the error value on top of the stack; a script may raise a value without one
		// (error({}) or error(nil)), which is then described by its type
		const char* GetErrorText(lua_State* const io_luaState, char (&o_buffer)[64])
		{
			if (const char* const text = lua_tostring(io_luaState, -1))
			{
				return text;
			}
			std::snprintf(o_buffer, sizeof(o_buffer), "(error object is a %s value)", luaL_typename(io_luaState, -1));
			return o_buffer;
		}

		// A script that never ends would keep the program from ever starting, so past either limit
		// it is stopped with a run-time error inside the protected call. Instructions alone don't
		// bound it: one instruction can copy a string of megabytes. The time is the wall clock's, as
		// the person who started the program waits by it; a script without libraries can't sleep or
		// wait for anything, so all of that time is its own computing (or the machine's load).
		constexpr int hookInstructionCount = 10000;
		constexpr auto maximumDuration = std::chrono::seconds(2);
		std::chrono::steady_clock::time_point scriptStart;
		long long instructionCount = 0;

		void StopRunawayScript(lua_State* const io_luaState, lua_Debug* const io_debug)
		{
			instructionCount += hookInstructionCount;
			const bool isOverInstructions = instructionCount >= maximumInstructionCount;
			const bool isOverTime = (std::chrono::steady_clock::now() - scriptStart) >= maximumDuration;
			const bool isEndRequested = Platform::GetEndRequestSignal() != 0;
			if (!isOverInstructions && !isOverTime && !isEndRequested)
			{
				return;
			}
			// Named like Lua's own run-time errors: the file and the line that was running
			lua_getinfo(io_luaState, "l", io_debug);
			if (isEndRequested)
			{
				// Said first, so the log tells why before it tells what stopped
				Platform::SayEndRequest();
				luaL_error(io_luaState, "%s:%d: the script was stopped because the program was asked to end", fileName, io_debug->currentline);
			}
			else if (isOverInstructions)
			{
				luaL_error(io_luaState, "%s:%d: the script was stopped after %d Lua instructions without ending", fileName, io_debug->currentline,
					maximumInstructionCount);
			}
			else
			{
				luaL_error(io_luaState, "%s:%d: the script was stopped after %d seconds without ending", fileName, io_debug->currentline,
					static_cast<int>(maximumDuration.count()));
			}
		}

		// With the environment table on top of the stack
		cResultCode RunFile()
		{
			lua_State* const L = luaState;
			if (!Platform::PathExists(fileName))
			{
				Log::Message("The user settings file \"%s\" doesn't exist. Using default settings instead.", fileName);
				return ResultCodes::FileMissing;
			}
			if (!lua_checkstack(L, 2))
			{
				Log::Error("Lua can't allocate enough stack space to load the user settings file \"%s\"", fileName);
				return ResultCodes::OutOfMemory;
			}
			{
				const int status = luaL_loadfile(L, fileName);
				if (status != LUA_OK)
				{
					// Logged before the pop: the text belongs to the value on the stack
					char buffer[64];
					const char* const message = GetErrorText(L, buffer);
					if (status == LUA_ERRFILE)
					{
						Log::Error("Error opening or reading the user settings file \"%s\" even though it exists: %s", fileName, message);
					}
					else if (status == LUA_ERRSYNTAX)
					{
						Log::Error("Syntax error in the user settings file \"%s\": %s", fileName, message);
					}
					else
					{
						char limit[128];
						Log::Error("Error loading the user settings file \"%s\": %s", fileName,
							(status == LUA_ERRMEM) ? DescribeMemoryError(message, limit) : message);
					}
					lua_pop(L, 1);
					return ResultCodes::InvalidFile;
				}
			}
			// The table becomes the chunk's _ENV, its first upvalue, so the script's globals land there
			lua_pushvalue(L, -2);
			if (!lua_setupvalue(L, -2, 1))
			{
				Log::Error("Internal error setting the Lua environment for the user settings file \"%s\"! This should never happen", fileName);
				lua_pop(L, 2);
				return ResultCodes::Failure;
			}
			{
				scriptStart = std::chrono::steady_clock::now();
				instructionCount = 0;
				lua_sethook(L, StopRunawayScript, LUA_MASKCOUNT, hookInstructionCount);
				const int status = lua_pcall(L, 0, 0, 0);
				if (status == LUA_OK)
				{
					return ResultCodes::Success;
				}
				char buffer[64];
				const char* const message = GetErrorText(L, buffer);
				if (status == LUA_ERRRUN)
				{
					Log::Error("Error in the user settings file \"%s\": %s", fileName, message);
				}
				else
				{
					char limit[128];
					Log::Error("Error processing the user settings file \"%s\": %s", fileName,
						(status == LUA_ERRMEM) ? DescribeMemoryError(message, limit) : message);
				}
				lua_pop(L, 1);
				return ResultCodes::InvalidFile;
			}
		}

		void ReadValue(const bool i_isWidth, cResultCode& o_result, std::uint16_t& o_value)
		{
			lua_State* const L = luaState;
			const char* const key = i_isWidth ? "resolutionWidth" : "resolutionHeight";
			lua_pushstring(L, key);
			lua_gettable(L, -2);
			if (!lua_isinteger(L, -1))
			{
				o_result = ResultCodes::InvalidFile;
				Log::Message("The user settings file %s specifies a %s for %s instead of an integer", fileName, luaL_typename(L, -1), key);
			}
			else
			{
				const auto value = static_cast<std::int64_t>(lua_tointeger(L, -1));
				if (value <= 0)
				{
					o_result = ResultCodes::InvalidFile;
					if (i_isWidth)
					{
						Log::Message("The user settings file %s specifies a non-positive resolution width (%" PRIi64 ")", fileName, value);
					}
					else
					{
						Log::Message("The user settings file %s specifies a non-positive resolution height (%" PRIi64 ")", fileName, value);
					}
				}
				else if (value > maximumResolution)
				{
					o_result = ResultCodes::InvalidFile;
					constexpr auto maximum = static_cast<unsigned int>(maximumResolution);
					if (i_isWidth)
					{
						Log::Message("The user settings file %s specifies a resolution width (%" PRIi64 ") that is bigger than the maximum (%u)",
							fileName, value, maximum);
					}
					else
					{
						Log::Message("The user settings file %s specifies a resolution height (%" PRIi64 ") that is bigger than the maximum (%u)",
							fileName, value, maximum);
					}
				}
				else
				{
					o_value = static_cast<std::uint16_t>(value);
					o_result = ResultCodes::Success;
					if (i_isWidth)
					{
						Log::Message("User settings defined resolution width of %u", static_cast<unsigned int>(o_value));
					}
					else
					{
						Log::Message("User settings defined resolution height of %u", static_cast<unsigned int>(o_value));
					}
				}
			}
			lua_pop(L, 1);
		}

		// An optional global: leaving it out is no mistake, so it says nothing then
		void ReadFrameRateValue()
		{
			lua_State* const L = luaState;
			constexpr const char* key = "frameRate";
			lua_pushstring(L, key);
			lua_gettable(L, -2);
			if (lua_isnil(L, -1))
			{
				frameRateResult = ResultCodes::Unset;
			}
			else if (!lua_isinteger(L, -1))
			{
				frameRateResult = ResultCodes::InvalidFile;
				Log::Message("The user settings file %s specifies a %s for %s instead of an integer", fileName, luaL_typename(L, -1), key);
			}
			else
			{
				const auto value = static_cast<std::int64_t>(lua_tointeger(L, -1));
				if (value < 0)
				{
					frameRateResult = ResultCodes::InvalidFile;
					Log::Message("The user settings file %s specifies a negative frame rate (%" PRIi64 ")", fileName, value);
				}
				else if ((value != 0) && (value < MinimumFrameRate))
				{
					frameRateResult = ResultCodes::InvalidFile;
					Log::Message("The user settings file %s specifies a frame rate (%" PRIi64 ") that is smaller than the minimum (%u) and isn't 0", fileName,
						value, static_cast<unsigned int>(MinimumFrameRate));
				}
				else if (value > MaximumFrameRate)
				{
					frameRateResult = ResultCodes::InvalidFile;
					Log::Message("The user settings file %s specifies a frame rate (%" PRIi64 ") that is bigger than the maximum (%u)", fileName, value,
						static_cast<unsigned int>(MaximumFrameRate));
				}
				else
				{
					frameRate = static_cast<std::uint16_t>(value);
					frameRateResult = ResultCodes::Success;
					if (frameRate == 0)
					{
						Log::Message("User settings defined a frame rate of 0: frames are drawn as fast as the machine can");
					}
					else
					{
						Log::Message("User settings defined a frame rate of %u", static_cast<unsigned int>(frameRate));
					}
				}
			}
			lua_pop(L, 1);
		}

		// With the environment table on top of the stack
		cResultCode ReadValues()
		{
			if (!lua_checkstack(luaState, 1))
			{
				Log::Error("Lua can't allocate enough stack space to read each user setting");
				return ResultCodes::OutOfMemory;
			}
			ReadValue(true, widthResult, width);
			ReadValue(false, heightResult, height);
			ReadFrameRateValue();
			KeepStringGlobals(luaState);
			// A rejected value only means that its dimension keeps the default
			return ResultCodes::Success;
		}

		cResultCode RunSteps()
		{
			if (!lua_checkstack(luaState, 1))
			{
				Log::Error("User settings files can't be processed because Lua can't increase its stack for a new table");
				return ResultCodes::OutOfMemory;
			}
			lua_newtable(luaState);
			isEnvironmentPushed = true;
			const cResultCode result = RunFile();
			if (result.IsFailure())
			{
				return result;
			}
			return ReadValues();
		}

		// The frame that holds the recovery point: it has no locals of its own
		cResultCode RunWithPanicRecovery()
		{
			lua_atpanic(luaState, Panic);
			if (setjmp(recoveryPoint) != 0)
			{
				// Lua has left its stack in a state of its own; closing the state releases it
				isEnvironmentPushed = false;
				isPanicking = false;
				Log::Error("User settings files can't be processed because of an unhandled Lua error");
				return ResultCodes::Failure;
			}
			return RunSteps();
		}
	}

	cResultCode ProcessFile()
	{
		widthResult = ResultCodes::Failure;
		width = 0;
		heightResult = ResultCodes::Failure;
		height = 0;
		frameRateResult = ResultCodes::Unset;
		frameRate = 0;
		ForgetStringGlobals();
		cResultCode result;
		memory = sMemory{};
		luaState = lua_newstate(Allocate, &memory);
		if (!luaState)
		{
			Log::Error("Failed to create a new Lua state for the user settings");
			result = ResultCodes::OutOfMemory;
		}
		else
		{
			result = RunWithPanicRecovery();
			if (isEnvironmentPushed)
			{
				lua_pop(luaState, 1);
				isEnvironmentPushed = false;
			}
			lua_close(luaState);
			luaState = nullptr;
		}
		return result;
	}

	cResultCode Load()
	{
		if (loadResult != ResultCodes::Unset)
		{
			return loadResult;
		}
		loadResult = ProcessFile();
		return loadResult;
	}

	cResultCode ReadResolutionWidth(std::uint16_t& o_width)
	{
		const cResultCode result = Load();
		if (result.IsFailure())
		{
			return result;
		}
		if (widthResult.IsSuccess())
		{
			o_width = width;
		}
		return widthResult;
	}

	cResultCode ReadResolutionHeight(std::uint16_t& o_height)
	{
		const cResultCode result = Load();
		if (result.IsFailure())
		{
			return result;
		}
		if (heightResult.IsSuccess())
		{
			o_height = height;
		}
		return heightResult;
	}

	cResultCode ReadFrameRate(std::uint16_t& o_framesPerSecond)
	{
		const cResultCode result = Load();
		if (result.IsFailure())
		{
			return result;
		}
		if (frameRateResult.IsSuccess())
		{
			o_framesPerSecond = frameRate;
		}
		return frameRateResult;
	}

	int Panic(lua_State* const io_luaState)
	{
		// Turning a number into text may itself fail for want of memory and panic again; the
		// second time round no text is asked for
		if (!isPanicking && lua_isstring(io_luaState, -1))
		{
			isPanicking = true;
			Log::Error("Lua is panicking when processing User Settings: %s", lua_tostring(io_luaState, -1));
		}
		else
		{
			Log::Error("Lua is panicking for an unknown reason when processing User Settings");
		}
		std::longjmp(recoveryPoint, -1);
	}
}

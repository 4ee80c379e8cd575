/*
 * Copies the script's string-keyed globals out of Lua into one process-wide map, which
 * KeepStringGlobals refills and ForgetStringGlobals empties. ReadString calls Load first, then
 * answers from the map without touching a Lua state.
 */
#include "Engine/Application/SettingsStrings.h"

#include "Engine/Application/Settings.h"
#include "Engine/Foundation/Log.h"

#include <lua.hpp>

#include <map>

namespace quellon::Settings
{
	namespace
	{
		struct sGlobal
		{
			// Lua's name for the value's type; the text only for a string
			std::string typeName;
			std::string text;
		};
		// The transparent std::less<> lets find take a const char* without building a std::string.
		std::map<std::string, sGlobal, std::less<>>& GetGlobals()
		{
			static std::map<std::string, sGlobal, std::less<>> s_globals;
			return s_globals;
		}
	}

	void ForgetStringGlobals()
	{
		GetGlobals().clear();
	}

	void KeepStringGlobals(lua_State* const io_luaState)
	{
		lua_State* const L = io_luaState;
		auto& globals = GetGlobals();
		globals.clear();
		// Room for the key and value that lua_next pushes; without it the map stays empty.
		if (!lua_checkstack(L, 2))
		{
			return;
		}
		lua_pushnil(L);
		while (lua_next(L, -2) != 0)
		{
			// Only the type is asked for: lua_tolstring would turn a number key into a string in place
			// and confuse lua_next
			if (lua_type(L, -2) == LUA_TSTRING)
			{
				std::size_t nameLength = 0;
				const char* const name = lua_tolstring(L, -2, &nameLength);
				sGlobal global{ luaL_typename(L, -1), {} };
				if (lua_type(L, -1) == LUA_TSTRING)
				{
					std::size_t length = 0;
					const char* const text = lua_tolstring(L, -1, &length);
					// Copied by length, so embedded zeros survive and the text outlives the Lua
					// state.
					global.text.assign(text, length);
				}
				globals.insert_or_assign(std::string(name, nameLength), std::move(global));
			}
			// Drops only the value: lua_next needs the key to go on, and pops it at the end.
			lua_pop(L, 1);
		}
	}

	cResultCode ReadString(const char* const i_name, std::string& o_value)
	{
		if (const cResultCode result = Load(); result.IsFailure())
		{
			return result;
		}
		const auto& globals = GetGlobals();
		const auto found = globals.find(i_name);
		if ((found == globals.end()) || (found->second.typeName == "nil"))
		{
			return ResultCodes::FileMissing;
		}
		// A global set to 5 was kept as "number", so it fails here and o_value stays unchanged.
		if (found->second.typeName != "string")
		{
			Log::Message("The user settings file settings.ini specifies a %s for %s instead of a string", found->second.typeName.c_str(), i_name);
			return ResultCodes::InvalidFile;
		}
		o_value = found->second.text;
		return ResultCodes::Success;
	}
}

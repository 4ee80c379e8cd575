#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <string>

struct lua_State;

// The string globals of settings.ini (bindings and the like), kept from the run of the script so
// that any part can ask for its own by name without the settings knowing every name
namespace quellon::Settings
{
	// Success with the value when settings.ini set the global to a string. FileMissing, silently,
	// when it didn't set it (or there is no file); InvalidFile, logged, for a value of another type;
	// the settings' own failure when the file couldn't be processed.
	cResultCode ReadString(const char* i_name, std::string& o_value);

	// The settings' half: with the script's environment table on top of the stack, after its run
	void KeepStringGlobals(lua_State* io_luaState);
	// Before each run of a file
	void ForgetStringGlobals();
}

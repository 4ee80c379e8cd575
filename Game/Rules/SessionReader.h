#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Game/Rules/sSession.h"

#include <string>
#include <string_view>

// Reads recorded sessions. Text, one statement a line (LF, or CR LF), e.g.
//   quellon session 1
//   table
//   <an input table source: capacity, duplicates, input lines>
//   end
//   0 key 2
//   40 reload
//   <the table that the reload loaded>
//   end
//   steps 180
// '#' starts a comment that runs to the line's end; blank lines, blanks at the ends of lines and a
// UTF-8 byte-order mark are ignored.
namespace quellon::SessionReader
{
	// Everything or nothing: on a failure o_session is left empty and o_errorMessage holds one line
	// naming the file (quoted) and the line, e.g. "s.session" line 7: unknown key "X". The failure is
	// also logged.
	//
	// With o_stopNote a session that was cut off (no final "steps" line, the file ending inside a
	// reload's table or in the middle of a line) is read up to its last whole event, and ends after
	// that event's steps; o_stopNote then says where it stopped and why (it is empty for a whole
	// session) and is logged too. Any other fault still fails.
	cResultCode Read(const char* i_path, sSession& o_session, std::string& o_errorMessage, std::string* o_stopNote = nullptr);
	// The same for a text in memory; i_path only names it in the message
	cResultCode Parse(std::string_view i_text, const char* i_path, sSession& o_session, std::string& o_errorMessage, std::string* o_stopNote = nullptr);
}

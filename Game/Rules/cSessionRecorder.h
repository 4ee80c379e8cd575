#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Foundation/cAppendedFile.h"
#include "Game/Rules/ControlKeys.h"

#include <cstdint>
#include <string>

namespace quellon
{
	class cInputBuffer;

	// Writes a session file as the session goes: every event reaches the file in one write when it
	// happens, so a run that crashes still leaves the session up to then (without its final "steps"
	// line), and a write that fails (a full disk) leaves the file ending at its last whole event
	class cSessionRecorder
	{
	public:
		cSessionRecorder() = default;
		~cSessionRecorder();
		cSessionRecorder(const cSessionRecorder&) = delete;
		cSessionRecorder& operator=(const cSessionRecorder&) = delete;

		// Whether a session's text can hold the table (a binary file can hold names and windows that the
		// text can't); o_why says why not
		static bool CanHold(const cInputBuffer& i_table, std::string& o_why);

		// Creates (or empties) the file and writes the first line and the table in use at the start;
		// a table that the text can't hold fails before anything is created, and so does a path that
		// is not a regular file (a FIFO nobody reads would hold the start forever), without waiting
		cResultCode Start(const char* i_path, const cInputBuffer& i_table);
		// A key that the controls acted on, after i_stepCount simulation steps
		void Key(std::uint64_t i_stepCount, eControlKey i_key);
		// A reload that the loader accepted, with the table that it loaded
		void Reload(std::uint64_t i_stepCount, const cInputBuffer& i_table);
		// The final line and the file closed; nothing more can be recorded
		cResultCode End(std::uint64_t i_stepCount);

		bool IsRecording() const { return file.IsOpen(); }
		// For a writer that may still be running: the file is not closed, not even by the
		// destructor, and stays as its last flushed line left it until the process ends
		void LeaveOpen() { file.LeaveOpen(); }

	private:
		static std::string TableText(const cInputBuffer& i_table);
		// Every write ends here, a whole event at a time: a failure is logged once, the file is cut
		// back to its last whole event, and the rest of the session is dropped
		void WriteWhole(const std::string& i_lines);

		// Whole events only
		cAppendedFile file;
		bool hasFailed = false;
		// As the log names it: whole when short, else shortened in the middle
		std::string shownPath;
	};
}

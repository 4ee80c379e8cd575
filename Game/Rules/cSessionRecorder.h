#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Game/ControlKeys.h"

#include <cstdint>
#include <cstdio>

namespace quellon
{
	class cInputBuffer;

	// Writes a session file as the session goes: every line reaches the file when it is written,
	// so a run that crashes still leaves the session up to then (without its final "steps" line)
	class cSessionRecorder
	{
	public:
		cSessionRecorder() = default;
		~cSessionRecorder();
		cSessionRecorder(const cSessionRecorder&) = delete;
		cSessionRecorder& operator=(const cSessionRecorder&) = delete;

		// Creates (or empties) the file and writes the first line and the table in use at the start
		cResultCode Start(const char* i_path, const cInputBuffer& i_table);
		// A key that the controls acted on, after i_stepCount simulation steps
		void Key(std::uint64_t i_stepCount, eControlKey i_key);
		// A reload that the loader accepted, with the table that it loaded
		void Reload(std::uint64_t i_stepCount, const cInputBuffer& i_table);
		// The final line and the file closed; nothing more can be recorded
		cResultCode End(std::uint64_t i_stepCount);

		bool IsRecording() const { return file != nullptr; }
		// For a writer that may still be running: the file is not closed, not even by the
		// destructor, and stays as its last flushed line left it until the process ends
		void LeaveOpen() { isLeftOpen = true; }

	private:
		void WriteTable(const cInputBuffer& i_table);
		// Every write ends here: a failure is logged once and the rest of the session is dropped
		void Flush();
		void Close();

		std::FILE* file = nullptr;
		bool hasFailed = false;
		bool isLeftOpen = false;
		char path[1024] = {};
	};
}

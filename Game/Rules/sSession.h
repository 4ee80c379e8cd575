#pragma once

#include "Game/Rules/ControlKeys.h"
#include "Game/Rules/InputTableSource.h"

#include <cstdint>
#include <vector>

namespace quellon
{
	// One thing that happened to the rules in a recorded session, between two simulation steps
	struct sSessionEvent
	{
		// How many simulation steps the rules had taken when it happened
		std::uint64_t stepCount = 0;
		bool isReload = false;
		// A key that the controls acted on, when it is no reload
		eControlKey key = eControlKey::Free;
		// The table that a reload loaded
		InputTableSource::sSource table;
		// Where it stands in the file it was read from
		unsigned lineNumber = 0;
	};

	// A recorded session: the table in use at the start, what happened, and the steps of the whole run
	struct sSession
	{
		InputTableSource::sSource startTable;
		std::vector<sSessionEvent> events;
		std::uint64_t stepCount = 0;
	};

	namespace SessionFormat
	{
		// The first line of every session file: the format's name and its version
		inline constexpr const char* FirstLine = "quellon session 1";
		inline constexpr std::size_t LongestLine = 4096;
		inline constexpr std::uint64_t LargestFile = 16u * 1024u * 1024u;
		// A step number above this is refused. It is more than 77 days of play at 15 steps a second:
		// the game's replay plays in real time, so such a session does run for days there (Escape ends
		// it whenever); headless, the tool takes them in under a second.
		inline constexpr std::uint64_t MostSteps = 100'000'000u;
		// What a session may ask of its replay beyond its steps. Every Enter lists the whole press and
		// output histories, which only 1, 2, 3, Backspace, T and a reload empty, so their text grows
		// with the square of the presses in between; counted as the reader sees the keys (each press
		// since the last emptying, at its table's longest name and the ", " between names, twice), it
		// may reach 4 GiB. Pressing and ending an attack three times a second takes over an hour and a
		// half without one mode change or clear to get there: no real recording comes near.
		inline constexpr std::uint64_t MostHistoryText = 4ull * 1024u * 1024u * 1024u;
	}
}

#pragma once

#include "Game/Rules/cRules.h"
#include "Game/Rules/iRuleLineSink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quellon
{
	// One press of an input of the table, from the step it was pressed after to the step that it
	// left the buffer after (none while it still waits)
	struct sPressRecord
	{
		std::string input;
		std::uint64_t pressedAtStep = 0;
		std::optional<std::uint64_t> endedAtStep;
		std::optional<ePressFate> fate;
		std::string detail;
	};

	// What the rules were like from a step on, after that step's events
	struct sStepState
	{
		std::uint64_t fromStep = 0;
		cRules::eMode mode = cRules::eMode::Free;
		bool isLiveRunMode = false;
		bool isExpiryOn = false;
	};

	// Takes the rules' lines, whole, as they write them, one at a time: a transcript can be far
	// larger than any memory (a history line grows with every press), so none is kept whole
	class iTranscriptSink : public iRuleLineSink
	{
	public:
		// True when the rest of the lines can change nothing (the output is lost, a difference is
		// found): the replay ends there
		virtual bool IsDone() const = 0;

	protected:
		~iTranscriptSink() = default;
	};

	// A whole session played on the rules, and what the tool reports of it
	struct sSessionRun
	{
		// In the order pressed
		std::vector<sPressRecord> presses;
		// The state after step 0's events, then each change, in step order (one entry a step at most)
		std::vector<sStepState> states;
		// The steps after which the table was reloaded
		std::vector<std::uint64_t> reloadSteps;
		// The names of the tables' inputs, the start table's first, then each new name of a reload
		std::vector<std::string> inputNames;
		std::uint64_t stepCount = 0;
	};

	struct sSessionRunOptions
	{
		// Null for the session's own start table, else a binary input table to start with instead
		const char* tablePath = nullptr;
		// A cut-off session plays up to its last whole event
		bool isPartialAllowed = false;
		// Where the rules' lines go; null when they aren't wanted
		iTranscriptSink* transcript = nullptr;
	};

	// Reads and plays the session; false when it can't be read or played, with the reason printed to
	// standard error (control bytes escaped)
	bool RunSession(const char* i_sessionPath, const sSessionRunOptions& i_options, sSessionRun& o_run);
}

/*
 * Plays a recorded session on a fresh set of rules and gathers what a report needs of it.
 * RunSession reads the session, puts another start table in its place when one is given, and then
 * steps the rules until the session's steps or the transcript's interest run out. Meanwhile the
 * recorder, attached to the rules as a listener, fills in the press records, and the loop itself
 * notes the changes of state. Failures leave the playing lambda as a result code and two flags,
 * and are printed only after it.
 */
#include "tools/inputbuffer/SessionRun.h"

#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cSessionPlayer.h"
#include "tools/inputbuffer/LogLines.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <cstdio>

namespace quellon
{
	namespace
	{
		// Follows the buffer press by press, so that each removal reported by its position finds its press
		class cPressRecorder final : public iPressFateListener
		{
		public:
			cPressRecorder(const cRules& i_rules, std::vector<sPressRecord>& o_presses) : rules(i_rules), presses(o_presses) {}

			void OnPressBuffered(const std::uint8_t i_input) override
			{
				// An index and not a pointer, since presses may move its records when it grows.
				buffered.push_back(presses.size());
				presses.push_back(sPressRecord{ rules.GetInputBuffer().GetInputName(i_input), rules.GetStepCount(), {}, {}, {} });
			}

			void OnPressRemoved(const std::size_t i_position, const ePressFate i_fate, const char* i_detail) override
			{
				if (i_position >= buffered.size())
				{
					return;
				}
				sPressRecord& press = presses[buffered[i_position]];
				// Later presses move down one place, as the next reported position expects. With
				// records 0, 1 and 2 waiting, a removal at position 1 ends record 1 and leaves 0
				// and 2, so another at position 1 ends record 2.
				buffered.erase(buffered.begin() + static_cast<std::ptrdiff_t>(i_position));
				press.endedAtStep = rules.GetStepCount();
				press.fate = i_fate;
				press.detail = i_detail;
			}

		private:
			const cRules& rules;
			std::vector<sPressRecord>& presses;
			// The records of the waiting presses, oldest first
			std::vector<std::size_t> buffered;
		};

		// Keeps the order of first appearance: a table with A and B, then one with B and C, gives
		// A, B, C.
		void AddNames(const InputTableSource::sSource& i_table, std::vector<std::string>& io_names)
		{
			for (const auto& input : i_table.inputs)
			{
				if (std::find(io_names.begin(), io_names.end(), input.name) == io_names.end())
				{
					io_names.push_back(input.name);
				}
			}
		}
	}

	bool RunSession(const char* i_sessionPath, const sSessionRunOptions& i_options, sSessionRun& o_run)
	{
		o_run = sSessionRun{};
		sSession session;
		std::string errorMessage;
		std::string stopNote;
		bool isTableRead = true;
		bool isSessionRead = false;
		cRules rules;
		cPressRecorder recorder(rules, o_run.presses);
		if (i_options.transcript != nullptr)
		{
			rules.SetRuleLineSink(i_options.transcript);
		}
		rules.SetPressFateListener(&recorder);
		cLogLines logLines;
		const cResultCode result = [&]() -> cResultCode {
			if (i_options.tablePath != nullptr)
			{
				// The other table, read as the game reads its own
				cInputBuffer table;
				if (table.Load(i_options.tablePath).IsFailure())
				{
					isTableRead = false;
					return ResultCodes::InvalidFile;
				}
				if (SessionReader::Read(i_sessionPath, session, errorMessage, i_options.isPartialAllowed ? &stopNote : nullptr).IsFailure())
				{
					return ResultCodes::InvalidFile;
				}
				// Replaced before the player is made, and the names gathered at the end come from
				// this table too.
				session.startTable = InputTableSource::GetSource(table);
			}
			else if (SessionReader::Read(i_sessionPath, session, errorMessage, i_options.isPartialAllowed ? &stopNote : nullptr).IsFailure())
			{
				return ResultCodes::InvalidFile;
			}
			isSessionRead = true;

			// As Replay plays it, with the state looked at after each step's events
			cSessionPlayer player(session);
			if (const cResultCode startResult = player.Start(rules); startResult.IsFailure())
			{
				return startResult;
			}
			// From here on the log holds only rule lines, which the transcript has whole
			logLines.StopKeeping();
			for (;;)
			{
				// Events come before the check for the end, so those due after the last step are
				// still applied, and a session without steps still gets its one state.
				player.ApplyDueEvents(rules);
				const sStepState state{ rules.GetStepCount(), rules.GetMode(), rules.IsLiveRunMode(), rules.IsExpiryOn() };
				const auto isSame = [&](const sStepState& i_last) {
					return i_last.mode == state.mode && i_last.isLiveRunMode == state.isLiveRunMode && i_last.isExpiryOn == state.isExpiryOn;
				};
				// Free from step 0 and Attacking from step 5 give two entries, with fromStep 0 and
				// 5.
				if (o_run.states.empty() || !isSame(o_run.states.back()))
				{
					o_run.states.push_back(state);
				}
				if (player.AreStepsDone(rules) || (i_options.transcript != nullptr && i_options.transcript->IsDone()))
				{
					break;
				}
				rules.StepRules(cRules::StepPeriod);
			}
			return ResultCodes::Success;
		}();
		// What the loader or the rules' start refused, in the loader's own words
		const auto printLogLines = [&] {
			for (const auto& line : logLines.GetLines())
			{
				ToolText::PrintLine(stderr, line);
			}
		};
		// Checked first, because a table that fails to load leaves isSessionRead false as well.
		if (!isTableRead)
		{
			printLogLines();
			return false;
		}
		if (!isSessionRead)
		{
			ToolText::PrintLine(stderr, errorMessage.empty() ? "The session couldn't be read" : errorMessage);
			return false;
		}
		if (!stopNote.empty())
		{
			ToolText::PrintLine(stderr, stopNote);
		}
		if (result.IsFailure())
		{
			printLogLines();
			return false;
		}
		// The session's whole length, even when the transcript ended the replay early.
		o_run.stepCount = session.stepCount;
		AddNames(session.startTable, o_run.inputNames);
		for (const auto& event : session.events)
		{
			if (event.isReload)
			{
				o_run.reloadSteps.push_back(event.stepCount);
				AddNames(event.table, o_run.inputNames);
			}
		}
		return true;
	}
}

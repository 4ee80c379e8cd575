/*
 * Feeds a session's recorded keys and table reloads back into the rules, with the rules' own step
 * count as the clock. Start installs the first table; ApplyDueEvents then moves a cursor through
 * the events, and the caller steps the rules once nothing is due. Replay runs that loop to the end
 * in one call.
 */
#include "Game/Rules/cSessionPlayer.h"

#include "Engine/Foundation/Log.h"
#include "Game/Rules/cRules.h"

#include <utility>

namespace quellon
{
	cResultCode cSessionPlayer::Start(cRules& io_rules) const
	{
		cInputBuffer table;
		// Loaded into a local first, so a failure leaves the rules' table untouched.
		const cResultCode result = InputTableSource::LoadTable(session.startTable, "(the session's start table)", table);
		if (result.IsSuccess())
		{
			io_rules.SetTable(std::move(table));
		}
		return result;
	}

	bool cSessionPlayer::HasDueEvents(const cRules& i_rules) const
	{
		// Only the event at the cursor is looked at, so an earlier one holds back those behind it:
		// at step 5, an event of step 7 hides a later-listed one of step 5.
		return nextEvent < session.events.size() && session.events[nextEvent].stepCount <= i_rules.GetStepCount();
	}

	void cSessionPlayer::ApplyDueEvents(cRules& io_rules, std::size_t i_mostEvents)
	{
		for (; i_mostEvents > 0 && HasDueEvents(io_rules); --i_mostEvents)
		{
			const sSessionEvent& event = session.events[nextEvent];
			// Advanced before the event acts, so a reload that fails is passed over, not retried
			// forever.
			++nextEvent;
			if (!event.isReload)
			{
				io_rules.Act(event.key);
				continue;
			}
			// The reader checked the table with the loader already, so this only fails if memory does
			cInputBuffer table;
			if (InputTableSource::LoadTable(event.table, "(the session's reloaded table)", table).IsSuccess())
			{
				io_rules.ReplaceTable(std::move(table));
			}
		}
	}

	bool cSessionPlayer::AreStepsDone(const cRules& i_rules) const
	{
		return i_rules.GetStepCount() >= session.stepCount;
	}

	bool cSessionPlayer::IsFinished(const cRules& i_rules) const
	{
		// Both are needed: a capped ApplyDueEvents can leave events of the last step waiting.
		return AreStepsDone(i_rules) && nextEvent == session.events.size();
	}

	cResultCode Replay(const sSession& i_session, cRules& io_rules)
	{
		if (io_rules.GetStepCount() != 0)
		{
			Log::Error("A session can only be replayed on rules that have taken no step yet (these have taken %llu)",
				static_cast<unsigned long long>(io_rules.GetStepCount()));
			return ResultCodes::Failure;
		}
		cSessionPlayer player(i_session);
		if (const cResultCode result = player.Start(io_rules); result.IsFailure())
		{
			return result;
		}
		for (;;)
		{
			// Applied before the end check, so events recorded after the last step still act, even
			// in a session of 0 steps.
			player.ApplyDueEvents(io_rules);
			if (player.AreStepsDone(io_rules))
			{
				break;
			}
			io_rules.StepRules(cRules::StepPeriod);
		}
		return ResultCodes::Success;
	}
}

#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Game/Rules/sSession.h"

#include <cstddef>
#include <cstdint>

namespace quellon
{
	class cRules;

	// Plays a recorded session on the rules: each event acts between the same two simulation steps
	// as when it was recorded, whatever the frame rate
	class cSessionPlayer
	{
	public:
		// The session must outlive the player
		explicit cSessionPlayer(const sSession& i_session) : session(i_session) {}

		// Puts the session's start table in place, as the first load of the table does
		cResultCode Start(cRules& io_rules) const;
		// Applies, in file order, the events not yet applied that happened after at most as many
		// steps as the rules have taken, at most i_mostEvents of them
		void ApplyDueEvents(cRules& io_rules, std::size_t i_mostEvents = SIZE_MAX);
		// An event of the rules' step count waits: the rules must not step before it is applied
		bool HasDueEvents(const cRules& i_rules) const;
		// The rules have taken the session's steps and every event was applied
		bool IsFinished(const cRules& i_rules) const;
		// No more steps are to be taken: the rules have taken the session's steps
		bool AreStepsDone(const cRules& i_rules) const;

	private:
		const sSession& session;
		std::size_t nextEvent = 0;
	};

	// The whole session at once, headless: for k = 0 .. n, the events after k steps, then (while
	// k < n) one step of cRules::StepPeriod. The rules must not have taken a step yet.
	cResultCode Replay(const sSession& i_session, cRules& io_rules);
}

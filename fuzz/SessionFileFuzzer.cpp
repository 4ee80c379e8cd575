// A session file's text through the reader's checks, then, for a session that is read, through a
// replay on the rules: what is read must keep the promises the format makes (steps never go
// backwards nor past the final count, every table passes the loader), and a replay must take
// exactly the session's steps; the same for a cut-off session read up to its last whole event.
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionPlayer.h"
#include "fuzz/FuzzerWorkingDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	quellon::Fuzzing::EnterWorkingDirectory();
	return 0;
}

namespace
{
	using namespace quellon;

	// What a read session promises: steps in order up to the final count, tables the loader and the
	// text both take, and a replay of exactly the session's steps
	void CheckSession(const sSession& i_session)
	{
		std::uint64_t previous = 0;
		std::string why;
		if (!InputTableSource::CanHold(i_session.startTable, why))
		{
			std::abort();
		}
		for (const auto& event : i_session.events)
		{
			if (event.stepCount < previous || event.stepCount > i_session.stepCount || (event.isReload && event.table.inputs.empty())
				|| (event.isReload && !InputTableSource::CanHold(event.table, why)))
			{
				std::abort();
			}
			previous = event.stepCount;
		}
		// Long sessions are valid, but a replay of millions of steps says no more than a short one
		if (i_session.stepCount <= 5000)
		{
			cRules rules;
			if (Replay(i_session, rules).IsFailure() || rules.GetStepCount() != i_session.stepCount)
			{
				std::abort();
			}
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const i_data, const std::size_t i_size)
{
	const std::string_view text(reinterpret_cast<const char*>(i_data), i_size);
	sSession session;
	std::string message;
	const bool isWhole = SessionReader::Parse(text, "fuzz.session", session, message).IsSuccess();
	if (isWhole)
	{
		CheckSession(session);
	}
	// All or nothing, with a message that names the file
	else if (!session.events.empty() || session.stepCount != 0 || !message.starts_with("\"fuzz.session\""))
	{
		std::abort();
	}
	// Read up to the last whole event: a whole session reads the same with no note, a cut one says
	// where it stopped
	std::string stopNote;
	sSession partial;
	if (SessionReader::Parse(text, "fuzz.session", partial, message, &stopNote).IsSuccess())
	{
		if ((isWhole && (!stopNote.empty() || partial.events.size() != session.events.size() || partial.stepCount != session.stepCount))
			|| (!isWhole && !stopNote.starts_with("\"fuzz.session\" line ")))
		{
			std::abort();
		}
		CheckSession(partial);
	}
	else if (isWhole || !partial.events.empty() || !message.starts_with("\"fuzz.session\""))
	{
		std::abort();
	}
	quellon::Fuzzing::KeepLogSmall();
	return 0;
}

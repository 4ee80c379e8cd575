// A session file's text through the reader's checks, then, for a session that is read, through a
// replay on the rules: what is read must keep the promises the format makes (steps never go
// backwards nor past the final count, every table passes the loader), and a replay must take
// exactly the session's steps.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const i_data, const std::size_t i_size)
{
	using namespace quellon;
	const std::string_view text(reinterpret_cast<const char*>(i_data), i_size);
	sSession session;
	std::string message;
	if (SessionReader::Parse(text, "fuzz.session", session, message).IsFailure())
	{
		// All or nothing, with a message that names the file
		if (!session.events.empty() || session.stepCount != 0 || !message.starts_with("\"fuzz.session\""))
		{
			std::abort();
		}
	}
	else
	{
		std::uint64_t previous = 0;
		for (const auto& event : session.events)
		{
			if (event.stepCount < previous || event.stepCount > session.stepCount || (event.isReload && event.table.inputs.empty()))
			{
				std::abort();
			}
			previous = event.stepCount;
		}
		// Long sessions are valid, but a replay of millions of steps says no more than a short one
		if (session.stepCount <= 5000)
		{
			cRules rules;
			if (Replay(session, rules).IsFailure() || rules.GetStepCount() != session.stepCount)
			{
				std::abort();
			}
		}
	}
	quellon::Fuzzing::KeepLogSmall();
	return 0;
}

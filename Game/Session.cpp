// The session that the command line asks for: recorded as the keys act on the rules, or played
// instead of the keyboard, each event between the same two simulation steps as when it was recorded

#include "Game/cPelkoGame.h"

#include "Engine/Application/Time.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"
#include "Engine/Platform/Time.h"
#include "Game/Rules/SessionReader.h"
#include "Game/Rules/cInputBuffer.h"

#include <cinttypes>
#include <filesystem>
#include <string>
#include <system_error>

namespace quellon
{
	namespace
	{
		// Any file that the run holds or reads under any name (a link, a hard link, another spelling
		// of its path): a recording there would mix the session into it or overwrite it. Null when
		// the path names none of them (nor anything yet).
		const char* GetFileTheRecordingWouldOverwrite(const std::string& i_path)
		{
			for (const char* const file : { Log::GetFileName(), cInputBuffer::DefaultPath })
			{
				std::error_code error;
				const std::u8string path(i_path.begin(), i_path.end()), held(file, file + std::char_traits<char>::length(file));
				if (std::filesystem::equivalent(std::filesystem::path(path), std::filesystem::path(held), error) && !error)
				{
					return file;
				}
			}
			return nullptr;
		}

		std::string Shown(const std::string& i_path)
		{
			return Text::ShortenForASentence(i_path);
		}
	}

	cResultCode cPelkoGame::StartSession(const bool i_isTableLoaded)
	{
		if (!options.replayPath.empty())
		{
			// The reader and the table's loader log why they refuse
			// With --partial a cut-off session plays up to its last whole event; the reader logs where it stopped
			std::string error, stopNote;
			if (SessionReader::Read(options.replayPath.c_str(), session, error, options.isPartialReplay ? &stopNote : nullptr).IsFailure()
				|| player.Start(rules).IsFailure())
			{
				return ResultCodes::Failure;
			}
			isReplaying = true;
			shownReplayPath = Shown(options.replayPath);
			Log::Message("Playing the session \"%s\" instead of the keyboard (Escape ends it)", Shown(options.replayPath).c_str());
		}
		else if (!options.recordPath.empty())
		{
			if (!i_isTableLoaded)
			{
				Log::Error("The session can't be recorded to \"%s\" without an input table", Shown(options.recordPath).c_str());
				return ResultCodes::Failure;
			}
			if (const char* const file = GetFileTheRecordingWouldOverwrite(options.recordPath))
			{
				if (file == Log::GetFileName())
				{
					Log::Error("The session can't be recorded to \"%s\": it is the program's log file", Shown(options.recordPath).c_str());
				}
				else
				{
					Log::Error("The session can't be recorded to \"%s\": it is the input table %s", Shown(options.recordPath).c_str(), file);
				}
				return ResultCodes::Failure;
			}
			if (const auto result = recorder.Start(options.recordPath.c_str(), rules.GetInputBuffer()); result.IsFailure())
			{
				return result;
			}
			Log::Message("Recording the session to \"%s\"", Shown(options.recordPath).c_str());
		}
		return ResultCodes::Success;
	}

	void cPelkoGame::EndSession()
	{
		// The loop thread records the keys and counts the steps: only once it has ended are the file
		// and the count the clean-up's to read and close
		if (!HasLoopThreadEnded())
		{
			if (options.recordPath.empty())
			{
				return;
			}
			recorder.LeaveOpen();
			Log::Error("The session file \"%s\" was left without its final \"steps\" line: the application loop thread didn't stop",
				Shown(options.recordPath).c_str());
			return;
		}
		if (recorder.IsRecording() && recorder.End(rules.GetStepCount()).IsSuccess())
		{
			Log::Message("The session was recorded to \"%s\": %" PRIu64 " steps", Shown(options.recordPath).c_str(), rules.GetStepCount());
		}
	}

	void cPelkoGame::PlayDueEvents()
	{
		// Once the end is asked for (Escape, a signal, the close box), nothing more is played, so the
		// iteration ends at once
		if (isReplayOver || exitRequested)
		{
			return;
		}
		// A share of what is due, one event at a time while the share's time lasts: a session that
		// piles thousands of keys onto one step plays them over many iterations, the rules held at
		// that step, and the loop thread keeps answering the end of the program meanwhile
		std::uint64_t startTicks = 0;
		const bool hasClock = (Time::ticksPerSecond != 0) && Platform::QueryPerformanceCounter(startTicks);
		const std::uint64_t budgetTicks = Time::ticksPerSecond * ReplayMillisecondsPerCall / 1000;
		for (std::size_t applied = 0; applied < MostReplayEventsPerCall && player.HasDueEvents(rules); ++applied)
		{
			player.ApplyDueEvents(rules, 1);
			if (std::uint64_t now = 0; hasClock && Platform::QueryPerformanceCounter(now) && (now - startTicks >= budgetTicks))
			{
				break;
			}
		}
		if (player.IsFinished(rules))
		{
			isReplayOver = true;
			Log::Message("The replay of \"%s\" ended after %" PRIu64 " steps in %" PRIu64 " frames", Shown(options.replayPath).c_str(), rules.GetStepCount(),
				replayFrameCount);
			Exit(0);
		}
	}
}

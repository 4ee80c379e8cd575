#include "Game/Rules/cSessionRecorder.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/Rules/sSession.h"

#include <string>

namespace quellon
{
	cSessionRecorder::~cSessionRecorder() = default;

	bool cSessionRecorder::CanHold(const cInputBuffer& i_table, std::string& o_why)
	{
		return InputTableSource::CanHold(InputTableSource::GetSource(i_table), o_why);
	}

	cResultCode cSessionRecorder::Start(const char* i_path, const cInputBuffer& i_table)
	{
		file.Close();
		hasFailed = false;
		shownPath = Text::ShortenForASentence(i_path);
		if (std::string why; !CanHold(i_table, why))
		{
			Log::Error("The session file %s can't hold the input table in its text form: %s", shownPath.c_str(), why.c_str());
			return ResultCodes::Failure;
		}
		// Each event goes to the system in one write, so a write that fails leaves no part of an
		// event behind in a buffer that a later write or the close could still write out. Bytes
		// only: the file has LF line ends on every platform.
		if (std::string reason; file.Create(i_path, reason).IsFailure())
		{
			Log::Error("The session file %s couldn't be created: %s", shownPath.c_str(), reason.c_str());
			return ResultCodes::Failure;
		}
		WriteWhole(std::string(SessionFormat::FirstLine) + "\ntable\n" + TableText(i_table));
		return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
	}

	void cSessionRecorder::Key(const std::uint64_t i_stepCount, const eControlKey i_key)
	{
		if (!file.IsOpen())
		{
			return;
		}
		WriteWhole(std::to_string(i_stepCount) + " key " + GetControlKeyName(i_key) + "\n");
	}

	void cSessionRecorder::Reload(const std::uint64_t i_stepCount, const cInputBuffer& i_table)
	{
		if (!file.IsOpen())
		{
			return;
		}
		// The program checks a reload with CanHold before it takes the table; this is the last guard,
		// so that no file ever holds a reload without its table
		if (std::string why; !CanHold(i_table, why))
		{
			Log::Error("The session file %s can't hold the input table in its text form: %s; the rest of the session isn't recorded", shownPath.c_str(), why.c_str());
			hasFailed = true;
			file.Close();
			return;
		}
		WriteWhole(std::to_string(i_stepCount) + " reload\n" + TableText(i_table));
	}

	cResultCode cSessionRecorder::End(const std::uint64_t i_stepCount)
	{
		if (!file.IsOpen())
		{
			return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
		}
		WriteWhole("steps " + std::to_string(i_stepCount) + "\n");
		const bool hasEndedWell = !hasFailed;
		file.Close();
		return hasEndedWell ? ResultCodes::Success : ResultCodes::Failure;
	}

	std::string cSessionRecorder::TableText(const cInputBuffer& i_table)
	{
		return InputTableSource::PrintSource(InputTableSource::GetSource(i_table)) + "end\n";
	}

	void cSessionRecorder::WriteWhole(const std::string& i_lines)
	{
		if (std::string reason; file.AppendWhole(i_lines.data(), i_lines.size(), reason).IsFailure())
		{
			hasFailed = true;
			Log::Error("The session file %s couldn't be written: %s; the rest of the session isn't recorded", shownPath.c_str(), reason.c_str());
		}
	}
}

#include "Game/Rules/cSessionRecorder.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Foundation/Text.h"
#include "Engine/Platform/Types.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/Rules/sSession.h"

#include <algorithm>
#include <limits>
#include <string>

namespace quellon
{
	cSessionRecorder::~cSessionRecorder()
	{
		if (!isLeftOpen)
		{
			Close();
		}
	}

	bool cSessionRecorder::CanHold(const cInputBuffer& i_table, std::string& o_why)
	{
		return InputTableSource::CanHold(InputTableSource::GetSource(i_table), o_why);
	}

	cResultCode cSessionRecorder::Start(const char* i_path, const cInputBuffer& i_table)
	{
		Close();
		hasFailed = false;
		writtenSize = 0;
		shownPath = Text::ShortenForASentence(i_path);
		if (std::string why; !CanHold(i_table, why))
		{
			Log::Error("The session file %s can't hold the input table in its text form: %s", shownPath.c_str(), why.c_str());
			return ResultCodes::Failure;
		}
		// Each event goes to the system in one write, so a write that fails leaves no part of an
		// event behind in a buffer that a later write or the close could still write out. Bytes
		// only: the file has LF line ends on every platform.
		file = Platform::CreateOrEmptyFile(i_path);
		if (file == Platform::InvalidFile)
		{
			Log::Error("The session file %s couldn't be created: %s", shownPath.c_str(), System::GetLastErrorText(Platform::GetLastError()).c_str());
			return ResultCodes::Failure;
		}
		WriteWhole(std::string(SessionFormat::FirstLine) + "\ntable\n" + TableText(i_table));
		return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
	}

	void cSessionRecorder::Key(const std::uint64_t i_stepCount, const eControlKey i_key)
	{
		if (file == Platform::InvalidFile)
		{
			return;
		}
		WriteWhole(std::to_string(i_stepCount) + " key " + GetControlKeyName(i_key) + "\n");
	}

	void cSessionRecorder::Reload(const std::uint64_t i_stepCount, const cInputBuffer& i_table)
	{
		if (file == Platform::InvalidFile)
		{
			return;
		}
		// The program checks a reload with CanHold before it takes the table; this is the last guard,
		// so that no file ever holds a reload without its table
		if (std::string why; !CanHold(i_table, why))
		{
			Log::Error("The session file %s can't hold the input table in its text form: %s; the rest of the session isn't recorded", shownPath.c_str(), why.c_str());
			hasFailed = true;
			Close();
			return;
		}
		WriteWhole(std::to_string(i_stepCount) + " reload\n" + TableText(i_table));
	}

	cResultCode cSessionRecorder::End(const std::uint64_t i_stepCount)
	{
		if (file == Platform::InvalidFile)
		{
			return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
		}
		WriteWhole("steps " + std::to_string(i_stepCount) + "\n");
		const bool hasEndedWell = !hasFailed;
		Close();
		return hasEndedWell ? ResultCodes::Success : ResultCodes::Failure;
	}

	std::string cSessionRecorder::TableText(const cInputBuffer& i_table)
	{
		return InputTableSource::PrintSource(InputTableSource::GetSource(i_table)) + "end\n";
	}

	void cSessionRecorder::WriteWhole(const std::string& i_lines)
	{
		std::size_t written = 0;
		std::uint32_t writeError = 0;
		while (written < i_lines.size())
		{
			const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(i_lines.size() - written, std::numeric_limits<std::uint32_t>::max()));
			const std::int64_t count = Platform::WriteFile(file, i_lines.data() + written, size);
			if (count <= 0)
			{
				writeError = (count < 0) ? Platform::GetLastError() : 0;
				break;
			}
			written += static_cast<std::size_t>(count);
		}
		if (written == i_lines.size())
		{
			writtenSize += written;
			return;
		}
		hasFailed = true;
		// A write that came short leaves part of a line: the file is cut back to its last whole event
		const bool isCutBack = (written == 0) || Platform::SetFileSize(file, writtenSize);
		Close();
		Log::Error("The session file %s couldn't be written: %s; the rest of the session isn't recorded%s", shownPath.c_str(),
			(writeError != 0) ? System::GetLastErrorText(writeError).c_str() : "the system took none of the last bytes",
			isCutBack ? "" : " (and a part of a line is left at its end)");
	}

	void cSessionRecorder::Close()
	{
		if (file != Platform::InvalidFile)
		{
			static_cast<void>(Platform::CloseFile(file));
			file = Platform::InvalidFile;
		}
	}
}

#include "Game/Rules/cSessionRecorder.h"

#include "Engine/Foundation/Log.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/Rules/sSession.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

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
		std::snprintf(path, sizeof(path), "%s", i_path);
		if (std::string why; !CanHold(i_table, why))
		{
			Log::Error("The session file %s can't hold the input table in its text form: %s", i_path, why.c_str());
			return ResultCodes::Failure;
		}
		// Binary, so that the file has LF line ends on every platform
		file = std::fopen(i_path, "wb");
		if (file == nullptr)
		{
			Log::Error("The session file %s couldn't be created: %s", i_path, std::strerror(errno));
			return ResultCodes::Failure;
		}
		// Unbuffered: each event goes to the system in one write, so a write that fails leaves no
		// part of an event behind in a buffer that a later write or the close could still write out
		static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
		WriteWhole(std::string(SessionFormat::FirstLine) + "\ntable\n" + TableText(i_table));
		return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
	}

	void cSessionRecorder::Key(const std::uint64_t i_stepCount, const eControlKey i_key)
	{
		if (file == nullptr)
		{
			return;
		}
		WriteWhole(std::to_string(i_stepCount) + " key " + GetControlKeyName(i_key) + "\n");
	}

	void cSessionRecorder::Reload(const std::uint64_t i_stepCount, const cInputBuffer& i_table)
	{
		if (file == nullptr)
		{
			return;
		}
		// The program checks a reload with CanHold before it takes the table; this is the last guard,
		// so that no file ever holds a reload without its table
		if (std::string why; !CanHold(i_table, why))
		{
			Log::Error("The session file %s can't hold the input table in its text form: %s; the rest of the session isn't recorded", path, why.c_str());
			hasFailed = true;
			Close();
			return;
		}
		WriteWhole(std::to_string(i_stepCount) + " reload\n" + TableText(i_table));
	}

	cResultCode cSessionRecorder::End(const std::uint64_t i_stepCount)
	{
		if (file == nullptr)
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
		errno = 0;
		const std::size_t written = std::fwrite(i_lines.data(), 1, i_lines.size(), file);
		if (written == i_lines.size() && std::fflush(file) == 0 && std::ferror(file) == 0)
		{
			writtenSize += written;
			return;
		}
		const int writeError = errno;
		hasFailed = true;
		Close();
		// A write that came short leaves part of a line: the file is cut back to its last whole event
		std::error_code error;
		std::filesystem::resize_file(path, writtenSize, error);
		Log::Error("The session file %s couldn't be written: %s; the rest of the session isn't recorded%s", path,
			std::strerror(writeError != 0 ? writeError : EIO), error ? " (and a part of a line is left at its end)" : "");
	}

	void cSessionRecorder::Close()
	{
		if (file != nullptr)
		{
			static_cast<void>(std::fclose(file));
			file = nullptr;
		}
	}
}

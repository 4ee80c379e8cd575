#include "Game/Rules/cSessionRecorder.h"

#include "Engine/Foundation/Log.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/sSession.h"

#include <cerrno>
#include <cstring>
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

	cResultCode cSessionRecorder::Start(const char* i_path, const cInputBuffer& i_table)
	{
		Close();
		hasFailed = false;
		std::snprintf(path, sizeof(path), "%s", i_path);
		// Binary, so that the file has LF line ends on every platform
		file = std::fopen(i_path, "wb");
		if (file == nullptr)
		{
			Log::Error("The session file %s couldn't be created: %s", i_path, std::strerror(errno));
			return ResultCodes::Failure;
		}
		std::fprintf(file, "%s\n", SessionFormat::FirstLine);
		std::fputs("table\n", file);
		WriteTable(i_table);
		if (file != nullptr)
		{
			Flush();
		}
		return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
	}

	void cSessionRecorder::Key(const std::uint64_t i_stepCount, const eControlKey i_key)
	{
		if (file == nullptr)
		{
			return;
		}
		std::fprintf(file, "%llu key %s\n", static_cast<unsigned long long>(i_stepCount), GetControlKeyName(i_key));
		Flush();
	}

	void cSessionRecorder::Reload(const std::uint64_t i_stepCount, const cInputBuffer& i_table)
	{
		if (file == nullptr)
		{
			return;
		}
		std::fprintf(file, "%llu reload\n", static_cast<unsigned long long>(i_stepCount));
		WriteTable(i_table);
		if (file != nullptr)
		{
			Flush();
		}
	}

	cResultCode cSessionRecorder::End(const std::uint64_t i_stepCount)
	{
		if (file == nullptr)
		{
			return hasFailed ? ResultCodes::Failure : ResultCodes::Success;
		}
		std::fprintf(file, "steps %llu\n", static_cast<unsigned long long>(i_stepCount));
		Flush();
		const bool hasEndedWell = !hasFailed;
		Close();
		return hasEndedWell ? ResultCodes::Success : ResultCodes::Failure;
	}

	void cSessionRecorder::WriteTable(const cInputBuffer& i_table)
	{
		const InputTableSource::sSource source = InputTableSource::GetSource(i_table);
		const std::string text = InputTableSource::PrintSource(source);
		// A binary file may hold what the text can't say (a name with a space, a window that is no
		// number); such a session could never be read back, so it is not written on
		InputTableSource::sSource readBack;
		std::string message;
		if (!InputTableSource::ParseSource(text, readBack, message) || readBack != source)
		{
			Log::Error("The session file %s can't hold the input table in its text form; the rest of the session isn't recorded", path);
			hasFailed = true;
			Close();
			return;
		}
		std::fputs(text.c_str(), file);
		std::fputs("end\n", file);
	}

	void cSessionRecorder::Flush()
	{
		if (std::fflush(file) != 0 || std::ferror(file) != 0)
		{
			Log::Error("The session file %s couldn't be written: %s; the rest of the session isn't recorded", path, std::strerror(errno));
			hasFailed = true;
			Close();
		}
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

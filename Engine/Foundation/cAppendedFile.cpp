/*
 * Keeps writtenSize at the length that the last whole piece left. AppendWhole raises it only once
 * the system has taken the entire piece, so a piece taken in part can be cut back to it. A failed
 * append closes the file, and further ones are refused until Create succeeds again.
 */
#include "Engine/Foundation/cAppendedFile.h"

#include "Engine/Foundation/System.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Types.h"

#include <algorithm>
#include <limits>

// The header writes this value as a plain -1 in IsOpen and the member's initial value, so the two
// must agree.
static_assert(quellon::Platform::InvalidFile == -1);

quellon::cAppendedFile::~cAppendedFile()
{
	if (!isLeftOpen)
	{
		Close();
	}
}

quellon::cResultCode quellon::cAppendedFile::Create(const char* const i_path, std::string& o_reason)
{
	Close();
	writtenSize = 0;
	bool isNotARegularFile = false;
	file = Platform::CreateOrEmptyRegularFile(i_path, isNotARegularFile);
	if (file == Platform::InvalidFile)
	{
		o_reason = isNotARegularFile ? "it is not a regular file" : System::GetLastErrorText(Platform::GetLastError());
		return ResultCodes::Failure;
	}
	return ResultCodes::Success;
}

quellon::cResultCode quellon::cAppendedFile::AppendWhole(const void* const i_data, const std::size_t i_size, std::string& o_reason)
{
	if (file == Platform::InvalidFile)
	{
		o_reason = "the file is closed";
		return ResultCodes::Failure;
	}
	const auto* const bytes = static_cast<const std::uint8_t*>(i_data);
	std::size_t written = 0;
	std::uint32_t writeError = 0;
	while (written < i_size)
	{
		// One call takes a 32-bit size, so a piece of 5 GiB needs at least two.
		const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(i_size - written, std::numeric_limits<std::uint32_t>::max()));
		const std::int64_t count = Platform::WriteFile(file, bytes + written, size);
		if (count <= 0)
		{
			// Read before SetFileSize and Close, which could replace the system's last error.
			writeError = (count < 0) ? Platform::GetLastError() : 0;
			break;
		}
		written += static_cast<std::size_t>(count);
	}
	if (written == i_size)
	{
		writtenSize += written;
		return ResultCodes::Success;
	}
	// With 100 bytes kept and 30 of 50 taken, the file goes back to 100.
	const bool isCutBack = (written == 0) || Platform::SetFileSize(file, writtenSize);
	Close();
	o_reason = (writeError != 0) ? System::GetLastErrorText(writeError) : "the system took none of the last bytes";
	if (!isCutBack)
	{
		o_reason += " (and a part of the last write is left at its end)";
	}
	return ResultCodes::Failure;
}

void quellon::cAppendedFile::Close()
{
	if (file != Platform::InvalidFile)
	{
		// Nothing is buffered here: every byte was handed to the system when it was written
		static_cast<void>(Platform::CloseFile(file));
		file = Platform::InvalidFile;
	}
}

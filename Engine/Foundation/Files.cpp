/*
 * Loads a file into one heap block sized from the reported file size. Opening, size check,
 * allocation and reading run in that order, and a failure in one of them goes through a local
 * helper that sets the result and the message. All paths then meet in a single clean-up that frees
 * the block after a failure, closes the file and hands the buffer out.
 */
#include "Engine/Foundation/Files.h"

#include "Engine/Foundation/System.h"
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Types.h"

#include <cstdlib>
#include <limits>

void quellon::sDataBuffer::Free() noexcept
{
	if (data)
	{
		std::free(data);
		data = nullptr;
	}
	size = 0;
}

quellon::cResultCode quellon::Files::LoadWholeFile(const char* const i_path, sDataBuffer& o_buffer, std::string* const o_errorMessage)
{
	cResultCode result = ResultCodes::Success;
	sDataBuffer buffer;
	Platform::tFile file = Platform::InvalidFile;
	const std::string path = i_path ? i_path : "";

	const auto fail = [&](const cResultCode i_result, std::string i_message)
	{
		result = i_result;
		if (o_errorMessage)
		{
			*o_errorMessage = std::move(i_message);
		}
	};
	const auto getErrorText = [] { return System::GetLastErrorText(Platform::GetLastError()); };

	file = Platform::OpenFileForReading(i_path);
	if (file == Platform::InvalidFile)
	{
		// Read once, before the text is put together, since later calls may replace it; the result
		// code and the message both use this value.
		const std::uint32_t error = Platform::GetLastError();
		fail(Platform::IsFileMissingError(error) ? ResultCodes::FileMissing : ResultCodes::Failure,
			o_errorMessage ? QUELLON_PLATFORM_NAME " failed to open the file \"" + path + "\" for reading: " + System::GetLastErrorText(error) : std::string());
	}
	else
	{
		std::uint64_t fileSize = 0;
		if (!Platform::GetFileSize(file, fileSize))
		{
			fail(ResultCodes::Failure, o_errorMessage ? QUELLON_PLATFORM_NAME " failed to get the size of the file \"" + path + "\": " + getErrorText() : std::string());
		}
		else if (fileSize > std::numeric_limits<std::uint32_t>::max())
		{
			// A buffer's size is 32 bits; rather refuse than load a truncated file
			fail(ResultCodes::Failure, o_errorMessage
				? "The file \"" + path + "\" can't be loaded because its size of " + std::to_string(fileSize) + " bytes is 4 GiB or more"
				: std::string());
		}
		else
		{
			// At most 4294967295 here, so the cast drops nothing.
			buffer.size = static_cast<std::uint32_t>(fileSize);
			// An empty file needs no block (and malloc(0) may answer null)
			if (buffer.size > 0)
			{
				buffer.data = static_cast<std::uint8_t*>(std::malloc(buffer.size));
				if (!buffer.data)
				{
					fail(ResultCodes::OutOfMemory, o_errorMessage
						? "Failed to allocate " + std::to_string(buffer.size) + " bytes to read in the file \"" + path + "\""
						: std::string());
				}
			}
			// Nothing to read, but a read still tells a directory (or another unreadable thing that
			// reports no size) apart from an empty file
			if (result.IsSuccess() && (buffer.size == 0))
			{
				std::uint8_t probe;
				if (Platform::ReadFile(file, &probe, 1) < 0)
				{
					fail(ResultCodes::Failure, o_errorMessage ? QUELLON_PLATFORM_NAME " failed to read the contents of the file \"" + path + "\": " + getErrorText() : std::string());
				}
			}
			// A read may deliver less than asked, so keep reading until the whole size arrived
			std::uint32_t readSoFar = 0;
			// With 10 bytes wanted and 6 delivered, the second pass asks for 4 at offset 6. An
			// empty file or a failed allocation never enters the loop, so data isn't null inside.
			while (result.IsSuccess() && (readSoFar < buffer.size))
			{
				const std::int64_t count = Platform::ReadFile(file, buffer.data + readSoFar, buffer.size - readSoFar);
				if (count < 0)
				{
					fail(ResultCodes::Failure, o_errorMessage ? QUELLON_PLATFORM_NAME " failed to read the contents of the file \"" + path + "\": " + getErrorText() : std::string());
				}
				else if (count == 0)
				{
					// Without this branch a file that shrank would keep the loop turning forever,
					// as readSoFar would stop growing.
					fail(ResultCodes::Failure, o_errorMessage
						? QUELLON_PLATFORM_NAME " failed to read the contents of the file \"" + path + "\": the file ended after " + std::to_string(readSoFar) + " of its " +
							std::to_string(buffer.size) + " bytes (it was probably changed while it was read)"
						: std::string());
				}
				else
				{
					readSoFar += static_cast<std::uint32_t>(count);
				}
			}
		}
	}

	// Clean-up, on every path
	if (result.IsFailure() && buffer.data)
	{
		std::free(buffer.data);
		buffer.data = nullptr;
	}
	if (file != Platform::InvalidFile)
	{
		// A failed close leaves the result as it is, so a loaded file still counts as a success;
		// the text is appended to keep an earlier reason.
		if (!Platform::CloseFile(file) && o_errorMessage)
		{
			*o_errorMessage += "\n" QUELLON_PLATFORM_NAME " failed to close the file handle from \"" + path + "\": " + getErrorText();
		}
	}
	// The receiver owns the block from here. Null data alone doesn't mean failure: an empty file
	// succeeds with null data and size 0.
	o_buffer = buffer;
	return result;
}

#include "Engine/Foundation/FileReplacement.h"

#include "Engine/Foundation/System.h"
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlatformName.h"
#include "Engine/Platform/Types.h"

#include <chrono>
#include <random>

namespace
{
	// In the same folder as the path, so the final rename never crosses file systems. '\' counts as
	// a separator everywhere: on Linux it is part of a name, and the file still lands in the folder.
	std::string MakeTemporaryPath(const std::string& i_path, std::mt19937& io_random)
	{
		const std::size_t slash = i_path.find_last_of("/\\");
		const std::size_t nameStart = (slash == std::string::npos) ? 0 : (slash + 1);
		return i_path.substr(0, nameStart) + "." + i_path.substr(nameStart) + "." + std::to_string(io_random()) + ".tmp";
	}
}

quellon::cResultCode quellon::Files::ReplaceWholeFile(const char* const i_path, const void* const i_data, const std::uint32_t i_size,
	std::string* const o_errorMessage)
{
	const std::string path = i_path ? i_path : "";
	const auto fail = [&](std::string i_message)
	{
		if (o_errorMessage)
		{
			*o_errorMessage = std::move(i_message);
		}
		return ResultCodes::Failure;
	};
	const auto getErrorText = [] { return System::GetLastErrorText(Platform::GetLastError()); };
	if (path.empty() || ((i_size > 0) && !i_data))
	{
		Platform::SetLastError(Platform::GetInvalidArgumentError());
		return fail("The file \"" + path + "\" can't be written: " + getErrorText());
	}

	// A name nobody else uses, from an exclusive create; a clash only means another try
	std::random_device device;
	std::mt19937 random(device() ^ static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
	std::string temporary;
	Platform::tFile file = Platform::InvalidFile;
	for (int attempt = 0; (file == Platform::InvalidFile) && (attempt < 100); ++attempt)
	{
		temporary = MakeTemporaryPath(path, random);
		file = Platform::CreateNewFile(temporary.c_str());
		if ((file == Platform::InvalidFile) && !Platform::IsFileExistsError(Platform::GetLastError()))
		{
			break;
		}
	}
	if (file == Platform::InvalidFile)
	{
		return fail(QUELLON_PLATFORM_NAME " failed to create the file \"" + temporary + "\" to replace \"" + path + "\": " + getErrorText());
	}

	std::string failure;
	const auto* const bytes = static_cast<const std::uint8_t*>(i_data);
	for (std::uint32_t written = 0; failure.empty() && (written < i_size);)
	{
		const std::int64_t count = Platform::WriteFile(file, bytes + written, i_size - written);
		if (count <= 0)
		{
			failure = QUELLON_PLATFORM_NAME " failed to write the file \"" + temporary + "\": " + getErrorText();
		}
		else
		{
			written += static_cast<std::uint32_t>(count);
		}
	}
	// On the disk before it takes the name, so a power cut leaves one whole file or the other
	if (failure.empty() && !Platform::FlushFileToDisk(file))
	{
		failure = QUELLON_PLATFORM_NAME " failed to write the file \"" + temporary + "\" to the disk: " + getErrorText();
	}
	if (!Platform::CloseFile(file) && failure.empty())
	{
		failure = QUELLON_PLATFORM_NAME " failed to close the file \"" + temporary + "\": " + getErrorText();
	}
	if (failure.empty() && !Platform::ReplaceWithFile(temporary.c_str(), path.c_str()))
	{
		failure = QUELLON_PLATFORM_NAME " failed to replace \"" + path + "\" with the file \"" + temporary + "\": " + getErrorText();
	}
	if (!failure.empty())
	{
		// Its own failure would add nothing the user can act on
		static_cast<void>(Platform::RemoveFile(temporary.c_str()));
		return fail(std::move(failure));
	}
	return ResultCodes::Success;
}

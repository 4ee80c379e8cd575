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
	// The longest name in a folder on the file systems the program meets (ext4, tmpfs, NTFS's 255
	// UTF-16 units, which never hold fewer characters than 255 UTF-8 bytes)
	constexpr std::size_t s_longestName = 255;

	// Where the name starts in the path. '\' counts as a separator everywhere: on Linux it is part of
	// a name, and the file still lands in the folder.
	std::size_t FindNameStart(const std::string& i_path)
	{
		const std::size_t slash = i_path.find_last_of("/\\");
		return (slash == std::string::npos) ? 0 : (slash + 1);
	}

	// In the same folder as the path, so the final rename never crosses file systems. A long name is
	// shortened (never inside a UTF-8 character) so that the temporary one stays within the limit.
	std::string MakeTemporaryPath(const std::string& i_path, std::mt19937& io_random)
	{
		const std::size_t nameStart = FindNameStart(i_path);
		std::string ending(1, '.');
		ending.append(std::to_string(io_random())).append(".tmp");
		std::string name = i_path.substr(nameStart);
		const std::size_t room = s_longestName - 1 - ending.size();
		if (name.size() > room)
		{
			std::size_t cut = room;
			while ((cut > 0) && ((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80))
			{
				--cut;
			}
			name.resize(cut);
		}
		std::string temporary = i_path.substr(0, nameStart);
		temporary.append(1, '.').append(name).append(ending);
		return temporary;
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

	// What cp into the path would refuse is refused, and a file that is replaced keeps its mode: a
	// private table stays private, a read-only one read-only whatever the umask
	Platform::sPathStatus existing;
	if (!Platform::GetPathStatus(path.c_str(), existing))
	{
		return fail("The file \"" + path + "\" can't be written: " + getErrorText());
	}
	if (existing.isFolder)
	{
		return fail("The file \"" + path + "\" can't be written: it is " + (existing.isLink ? "a link to a folder" : "a folder"));
	}
	// A device or a FIFO can't take a file whole or not at all, and a rename would put a file in its
	// place (/dev/null, /dev/stdout): it is refused, never written to, and so is a link to one
	if (existing.isSpecialFile)
	{
		return fail("The file \"" + path + "\" can't be written: it is not a regular file (" + (existing.isLink ? "a link to " : "")
			+ "a device, a FIFO or a socket)");
	}
	if (existing.writeError != 0)
	{
		return fail("The file \"" + path + "\" can't be written: " + System::GetLastErrorText(existing.writeError));
	}
	// A link is replaced by a new file of the user's own, with the mode a new file gets: the file it
	// names may be an installed one, which stays as installed
	const bool isModeKept = existing.isPresent && !existing.isLink;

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
	if (isModeKept && !Platform::SetFilePermissions(file, existing.permissions))
	{
		failure = QUELLON_PLATFORM_NAME " failed to give the file \"" + temporary + "\" the mode of \"" + path + "\": " + getErrorText();
	}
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
	// The rename itself on the disk too, or a power cut could bring the old file back
	if (!Platform::FlushFolderOfFileToDisk(path.c_str()))
	{
		return fail(QUELLON_PLATFORM_NAME " replaced \"" + path + "\" but failed to write its folder to the disk: " + getErrorText());
	}
	return ResultCodes::Success;
}

/*
 * Repeats write until the text is out, since one call may take only part: if 4 of 10 bytes go, the
 * next call sends 6 from offset 4.
 */
#include "Engine/Platform/StandardOutput.h"
#include "Engine/Platform/Types.h"

#include <cerrno>
#include <unistd.h>

bool quellon::Platform::WriteToStandardOutput(const std::string_view i_text)
{
	std::size_t written = 0;
	while (written < i_text.size())
	{
		const ssize_t count = ::write(STDOUT_FILENO, i_text.data() + written, i_text.size() - written);
		if (count < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			SetLastError(static_cast<std::uint32_t>(errno));
			return false;
		}
		written += static_cast<std::size_t>(count);
	}
	return true;
}

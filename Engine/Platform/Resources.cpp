// The program's icon resources: a table that the program hands over before it makes windows. The
// Windows program's own icons are resources in the .exe as well, which its window class loads by
// identifier; there this table serves programs that bring theirs.
#include "Engine/Platform/Resources.h"

#include <mutex>

namespace quellon::Platform
{
	namespace
	{
		std::mutex s_resourceMutex;
		const sIconGroup* s_iconGroups = nullptr;
		std::size_t s_iconGroupCount = 0;
	}

	void SetIconResources(const sIconGroup* const i_groups, const std::size_t i_groupCount)
	{
		std::lock_guard lock(s_resourceMutex);
		s_iconGroups = i_groups;
		s_iconGroupCount = i_groups ? i_groupCount : 0;
	}

	const sIconGroup* FindIconResource(const std::uint16_t i_identifier)
	{
		std::lock_guard lock(s_resourceMutex);
		for (std::size_t i = 0; i < s_iconGroupCount; ++i)
		{
			if (s_iconGroups[i].identifier == i_identifier)
			{
				return &s_iconGroups[i];
			}
		}
		return nullptr;
	}
}

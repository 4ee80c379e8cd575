// Icon tables handed over by a program. The Windows program's own icons are resources in the
// .exe that the window class loads by identifier; this table serves programs that bring theirs.
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/Win32/Win32Internal.h"

namespace quellon::Platform
{
	namespace
	{
		SRWLOCK s_resourceLock = SRWLOCK_INIT;
		const sIconGroup* s_iconGroups = nullptr;
		std::size_t s_iconGroupCount = 0;
	}

	void SetIconResources(const sIconGroup* const i_groups, const std::size_t i_groupCount)
	{
		::AcquireSRWLockExclusive(&s_resourceLock);
		s_iconGroups = i_groups;
		s_iconGroupCount = i_groups ? i_groupCount : 0;
		::ReleaseSRWLockExclusive(&s_resourceLock);
	}

	const sIconGroup* FindIconResource(const std::uint16_t i_identifier)
	{
		const sIconGroup* found = nullptr;
		::AcquireSRWLockShared(&s_resourceLock);
		for (std::size_t i = 0; i < s_iconGroupCount; ++i)
		{
			if (s_iconGroups[i].identifier == i_identifier)
			{
				found = &s_iconGroups[i];
				break;
			}
		}
		::ReleaseSRWLockShared(&s_resourceLock);
		return found;
	}
}

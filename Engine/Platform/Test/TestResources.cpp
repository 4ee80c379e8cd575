// The icon table that the program hands over
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/Test/TestState.h"

namespace
{
	// Borrowed, not copied: the table must stay valid until another one, or null, is set.
	const quellon::Platform::sIconGroup* s_iconGroups = nullptr;
	std::size_t s_iconGroupCount = 0;
}

void quellon::Platform::SetIconResources(const sIconGroup* const i_groups, const std::size_t i_groupCount)
{
	std::lock_guard lock(Test::GetLock());
	s_iconGroups = i_groups;
	// A null table forces the count to 0, so the search loop never touches the pointer.
	s_iconGroupCount = (i_groups != nullptr) ? i_groupCount : 0;
}

const quellon::Platform::sIconGroup* quellon::Platform::FindIconResource(const std::uint16_t i_identifier)
{
	std::lock_guard lock(Test::GetLock());
	for (std::size_t i = 0; i < s_iconGroupCount; ++i)
	{
		if (s_iconGroups[i].identifier == i_identifier)
		{
			// Points into the caller's own table; among duplicate identifiers the first entry
			// wins.
			return &s_iconGroups[i];
		}
	}
	return nullptr;
}

void quellon::Platform::Test::ResetResources()
{
	std::lock_guard lock(GetLock());
	s_iconGroups = nullptr;
	s_iconGroupCount = 0;
}

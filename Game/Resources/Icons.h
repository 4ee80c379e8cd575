#pragma once

#include "Engine/Platform/Resources.h"

#include <cstddef>

// The program's icon groups, for Platform::SetIconResources. The build makes their tables from
// data/Icons/quellon.ico (Resources/IconTables.cmake).
namespace quellon::Resources
{
	extern const Platform::sIconGroup iconGroups[];
	extern const std::size_t iconGroupCount;
}

/*
 * Finds candidates with strstr and accepts one only where spaces or the string's ends bound it.
 */
#include "Engine/Platform/ExtensionList.h"

#include <cstring>

bool quellon::Platform::HasExtension(const char* const i_extensions, const char* const i_name)
{
	const std::size_t length = std::strlen(i_name);
	for (const char* at = i_extensions; at && (at = std::strstr(at, i_name)); at += length)
	{
		// Tested in this order so at[-1] never reads before the list.
		const bool startsWord = (at == i_extensions) || (at[-1] == ' ');
		const bool endsWord = (at[length] == ' ') || (at[length] == '\0');
		if (startsWord && endsWord)
		{
			return true;
		}
	}
	return false;
}

// Window classes: an in-process table from atom to name, procedure, instance and icons. Names are
// compared without regard to ASCII case, the way the program's class names were always looked up.
#include "Engine/Platform/FaultInjection.h"
#include "Engine/Platform/X11/WindowRegistry.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <strings.h>

namespace quellon::Platform::X11
{
	namespace
	{
		// Class atoms live in the same range as the system's string atoms
		constexpr tAtom FirstClassAtom = 0xC000;

		std::mutex s_classMutex;
		std::map<tAtom, sClassRecord> s_classes;
		tAtom s_nextAtom = FirstClassAtom;

		std::optional<std::uint16_t> CopyIcon(const std::uint16_t* const i_identifier)
		{
			return i_identifier ? std::optional<std::uint16_t>(*i_identifier) : std::nullopt;
		}
	}

	bool FindClass(const tAtom i_class, const tInstance i_instance, sClassRecord& o_class)
	{
		std::lock_guard lock(s_classMutex);
		const auto found = s_classes.find(i_class);
		if ((found == s_classes.end()) || (found->second.instance != i_instance))
		{
			SetLastError(ErrorCodes::ClassDoesNotExist);
			return false;
		}
		o_class = found->second;
		return true;
	}
}

namespace quellon::Platform
{
	tAtom RegisterWindowClass(const sWindowClass& i_class)
	{
		QUELLON_INJECT_FAULT("RegisterWindowClass", ENOMEM, 0);
		if (!i_class.className || (i_class.className[0] == '\0') || !i_class.procedure)
		{
			SetLastError(EINVAL);
			return 0;
		}
		std::lock_guard lock(X11::s_classMutex);
		for (const auto& [atom, record] : X11::s_classes)
		{
			if ((record.instance == i_class.instance) && (strcasecmp(record.name.c_str(), i_class.className) == 0))
			{
				SetLastError(ErrorCodes::ClassAlreadyExists);
				return 0;
			}
		}
		// The next free atom, wrapping around within the range
		constexpr std::size_t atomCount = 0x10000u - X11::FirstClassAtom;
		if (X11::s_classes.size() >= atomCount)
		{
			SetLastError(ENOMEM);
			return 0;
		}
		while (X11::s_classes.count(X11::s_nextAtom) != 0)
		{
			X11::s_nextAtom = (X11::s_nextAtom == 0xFFFF) ? X11::FirstClassAtom : static_cast<tAtom>(X11::s_nextAtom + 1);
		}
		const tAtom atom = X11::s_nextAtom;
		X11::s_nextAtom = (atom == 0xFFFF) ? X11::FirstClassAtom : static_cast<tAtom>(atom + 1);

		X11::sClassRecord record;
		record.name = i_class.className;
		record.procedure = i_class.procedure;
		record.instance = i_class.instance;
		record.largeIcon = X11::CopyIcon(i_class.largeIcon);
		record.smallIcon = X11::CopyIcon(i_class.smallIcon);
		X11::s_classes.emplace(atom, std::move(record));
		return atom;
	}

	bool UnregisterWindowClass(const tAtom i_class, const tInstance i_instance)
	{
		// Counted first, so the class and window locks are never held together
		const std::size_t windowCount = X11::CountWindowsOfClass(i_class);
		std::lock_guard lock(X11::s_classMutex);
		const auto found = X11::s_classes.find(i_class);
		if ((found == X11::s_classes.end()) || (found->second.instance != i_instance))
		{
			SetLastError(ErrorCodes::ClassDoesNotExist);
			return false;
		}
		if (windowCount != 0)
		{
			SetLastError(ErrorCodes::ClassHasWindows);
			return false;
		}
		X11::s_classes.erase(found);
		return true;
	}
}

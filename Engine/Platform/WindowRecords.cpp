// The classes and windows of the backends that keep them in the process. One lock guards both, so
// that a class is never unregistered while a window of it is being made. Names are compared without
// regard to ASCII case, the way the program's class names were always looked up.
#include "Engine/Platform/WindowRecords.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

namespace quellon::Platform::Front
{
	namespace
	{
		// Class atoms live in the same range as the system's string atoms
		constexpr tAtom FirstClassAtom = 0xC000;
		constexpr std::uintptr_t FirstHandleNumber = 0x10010, HandleNumberStep = 0x10;

		// Not recursive: a function here that holds it must not call another that takes it. Find
		// exists for that reason, so its callers lock first. NewHandle takes no lock and can be
		// called either way.
		std::mutex s_mutex;
		std::map<tAtom, sClassRecord> s_classes;
		tAtom s_nextAtom = FirstClassAtom;
		// Ordered by handle number, and the numbers only rise, so a search from the front meets
		// windows with lower numbers first. A pointer from Find stays good only while the lock is
		// held, because RemoveWindow may erase the entry afterwards.
		std::map<std::uintptr_t, sWindowRecord> s_windows;
		std::atomic<std::uintptr_t> s_nextHandleNumber{ FirstHandleNumber };

		std::uintptr_t NumberFromHandle(const tWindow i_window)
		{
			return reinterpret_cast<std::uintptr_t>(i_window);
		}

		tWindow HandleFromNumber(const std::uintptr_t i_number)
		{
			return reinterpret_cast<tWindow>(i_number);
		}

		// Walks both strings in step and then requires that both have ended, so "Main" and
		// "MainFrame" differ although the loop finds no mismatch. Bytes outside A to Z, those of
		// UTF-8 sequences included, must match exactly.
		bool IsSameName(const std::string& i_a, const char* const i_b)
		{
			const auto lower = [](const char i_character) {
				return ((i_character >= 'A') && (i_character <= 'Z')) ? static_cast<char>(i_character - 'A' + 'a') : i_character;
			};
			std::size_t i = 0;
			for (; (i < i_a.size()) && (i_b[i] != '\0'); ++i)
			{
				if (lower(i_a[i]) != lower(i_b[i]))
				{
					return false;
				}
			}
			return (i == i_a.size()) && (i_b[i] == '\0');
		}

		// The window's entry, lock held; null for null or unknown handles
		sWindowRecord* Find(const tWindow i_window)
		{
			const auto found = s_windows.find(NumberFromHandle(i_window));
			return (i_window && (found != s_windows.end())) ? &found->second : nullptr;
		}
	}

	// Expects a class that has a name: i_className is read here without a null check. The same
	// name may be registered once per instance, so "Editor" and "EDITOR" clash within one instance
	// but not across two.
	tAtom AddClass(const sWindowClass& i_class)
	{
		std::lock_guard lock(s_mutex);
		for (const auto& [atom, record] : s_classes)
		{
			if ((record.instance == i_class.instance) && IsSameName(record.name, i_class.className))
			{
				SetLastError(ErrorCodes::ClassAlreadyExists);
				return 0;
			}
		}
		// The next free atom, wrapping around within the range
		constexpr std::size_t atomCount = 0x10000u - FirstClassAtom;
		// The range holds 0x10000 - 0xC000 = 0x4000 atoms. Without this check the search below
		// would never end once all of them were taken.
		if (s_classes.size() >= atomCount)
		{
			SetLastError(ENOMEM);
			return 0;
		}
		while (s_classes.count(s_nextAtom) != 0)
		{
			s_nextAtom = (s_nextAtom == 0xFFFF) ? FirstClassAtom : static_cast<tAtom>(s_nextAtom + 1);
		}
		const tAtom atom = s_nextAtom;
		// Moving on even if this class is soon removed delays reuse: after 0xC000 is registered
		// and removed, the next class gets 0xC001. A stale atom therefore finds no class until the
		// counter has wrapped around.
		s_nextAtom = (atom == 0xFFFF) ? FirstClassAtom : static_cast<tAtom>(atom + 1);

		sClassRecord record;
		record.name = i_class.className;
		record.procedure = i_class.procedure;
		record.instance = i_class.instance;
		record.largeIcon = i_class.largeIcon ? std::optional<std::uint16_t>(*i_class.largeIcon) : std::nullopt;
		record.smallIcon = i_class.smallIcon ? std::optional<std::uint16_t>(*i_class.smallIcon) : std::nullopt;
		s_classes.emplace(atom, std::move(record));
		return atom;
	}

	// A class of another instance is reported just like a missing one. Windows block the removal
	// until RemoveWindow has erased them, so one whose destruction has only begun still counts.
	bool RemoveClass(const tAtom i_class, const tInstance i_instance)
	{
		std::lock_guard lock(s_mutex);
		const auto found = s_classes.find(i_class);
		if ((found == s_classes.end()) || (found->second.instance != i_instance))
		{
			SetLastError(ErrorCodes::ClassDoesNotExist);
			return false;
		}
		if (std::any_of(s_windows.begin(), s_windows.end(), [i_class](const auto& i_entry) { return i_entry.second.classAtom == i_class; }))
		{
			SetLastError(ErrorCodes::ClassHasWindows);
			return false;
		}
		s_classes.erase(found);
		return true;
	}

	bool FindClass(const tAtom i_class, const tInstance i_instance, sClassRecord& o_class)
	{
		std::lock_guard lock(s_mutex);
		const auto found = s_classes.find(i_class);
		if ((found == s_classes.end()) || (found->second.instance != i_instance))
		{
			SetLastError(ErrorCodes::ClassDoesNotExist);
			return false;
		}
		o_class = found->second;
		return true;
	}

	bool FindClassByAtom(const tAtom i_class, sClassRecord& o_class)
	{
		std::lock_guard lock(s_mutex);
		const auto found = s_classes.find(i_class);
		if (found == s_classes.end())
		{
			return false;
		}
		o_class = found->second;
		return true;
	}

	std::size_t CountClasses()
	{
		std::lock_guard lock(s_mutex);
		return s_classes.size();
	}

	tWindow AddWindow(const sWindowRecord& i_record)
	{
		// Taken before the lock, which the atomic counter doesn't need. Nobody can find the window
		// under this handle until the entry is added.
		const tWindow window = NewHandle();
		std::lock_guard lock(s_mutex);
		s_windows.emplace(NumberFromHandle(window), i_record);
		return window;
	}

	void RemoveWindow(const tWindow i_window)
	{
		std::lock_guard lock(s_mutex);
		s_windows.erase(NumberFromHandle(i_window));
	}

	// Marks the window but leaves its record in place, so FindWindow still works while the
	// destruction runs; RemoveWindow ends that. Refused and UnderWay leave o_record untouched, and
	// UnderWay sets no error.
	eDestruction BeginDestruction(const tWindow i_window, sWindowRecord& o_record)
	{
		std::lock_guard lock(s_mutex);
		sWindowRecord* const record = Find(i_window);
		if (!record)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return eDestruction::Refused;
		}
		// Only the window's own thread may destroy it
		if (record->thread != GetCurrentThreadId())
		{
			SetLastError(EACCES);
			return eDestruction::Refused;
		}
		if (record->isDestroying)
		{
			return eDestruction::UnderWay;
		}
		// Marked before the copy, so the caller's record shows isDestroying as true too.
		record->isDestroying = true;
		o_record = *record;
		return eDestruction::Begun;
	}

	bool FindWindow(const tWindow i_window, sWindowRecord& o_record)
	{
		std::lock_guard lock(s_mutex);
		const sWindowRecord* const record = Find(i_window);
		if (!record)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return false;
		}
		// A snapshot: user data exchanged or a destruction begun after this doesn't show in it.
		o_record = *record;
		return true;
	}

	// Read and write happen under one lock, so two threads exchanging at once can't both receive
	// the same old value. On failure o_previous keeps what it held.
	bool ExchangeUserData(const tWindow i_window, void* const i_userData, void*& o_previous)
	{
		std::lock_guard lock(s_mutex);
		sWindowRecord* const record = Find(i_window);
		if (!record)
		{
			SetLastError(ErrorCodes::InvalidWindowHandle);
			return false;
		}
		o_previous = record->userData;
		record->userData = i_userData;
		return true;
	}

	tWindow FindWindowByNative(const sNativeWindow& i_native)
	{
		std::lock_guard lock(s_mutex);
		for (const auto& [number, record] : s_windows)
		{
			// Both parts must match: an equal id on another connection counts as a different
			// window.
			if ((record.native.id == i_native.id) && (record.native.connection == i_native.connection))
			{
				return HandleFromNumber(number);
			}
		}
		return nullptr;
	}

	tWindow FindMainWindowOfThread(const tThreadId i_thread)
	{
		std::lock_guard lock(s_mutex);
		for (const auto& [number, record] : s_windows)
		{
			// A thread's earlier windows have lower numbers, so this picks the oldest one that
			// qualifies.
			if ((record.thread == i_thread) && (record.style == eWindowStyle::Main) && !record.isDestroying)
			{
				return HandleFromNumber(number);
			}
		}
		return nullptr;
	}

	tWindow FindWindowOfClassName(const char* const i_className)
	{
		std::lock_guard lock(s_mutex);
		for (const auto& [number, record] : s_windows)
		{
			const auto found = s_classes.find(record.classAtom);
			if ((found != s_classes.end()) && (found->second.name == i_className))
			{
				return HandleFromNumber(number);
			}
		}
		return nullptr;
	}

	std::size_t CountWindows()
	{
		std::lock_guard lock(s_mutex);
		return s_windows.size();
	}

	tWindow NewHandle()
	{
		// Gives 0x10010, then 0x10020, and so on. Relaxed order is enough because only the
		// uniqueness of the number matters; no other data is published through it.
		return HandleFromNumber(s_nextHandleNumber.fetch_add(HandleNumberStep, std::memory_order_relaxed));
	}

	// Leaves s_nextHandleNumber alone, so a handle kept from before stays unknown instead of
	// naming a new window. Atoms do start again, so an old atom may name a new class.
	void ForgetEverything()
	{
		std::lock_guard lock(s_mutex);
		s_classes.clear();
		s_nextAtom = FirstClassAtom;
		s_windows.clear();
	}
}

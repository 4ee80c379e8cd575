#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// Every key that the controls act on besides Escape and F5, one row each, in the order one poll
// reads them; the enum, the sessions' names, the controls' key codes, the status line, the help and
// the board's legend are all made from it:
//   X(enumerator, name, virtual key, legend name, legend caption, status text, help line, help text)
// - name: how a session, the status line and the help name the key (case-sensitive)
// - virtual key: a constant of Platform::VirtualKeys; only the controls expand this column
// - neighbours with one legend caption stand together: one bracket in the legend, one list in the
//   status line ("J Light, K Heavy") and, sharing a help line, one line of the help whose text is
//   theirs joined with ", "; any other key has a part of its own
// - status text: after the key's name in the status line; the controls add the key's state, if it
//   has one ("expiry on")
// - help line: the help lists the keys by it, from 0 up (the help ends with the clearing keys)
// The reload of the table (F5) is recorded with the table it loaded, so it has no row.
#define QUELLON_CONTROL_KEYS(X) \
	X(Free, "1", Key1, "1", "MODE", "Free", 0, "the mode: Free") \
	X(Attacking, "2", Key2, "2", "MODE", "Attacking", 0, "Attacking") \
	X(InTheAir, "3", Key3, "3", "MODE", "In the air", 0, "In the air (clears the buffer)") \
	X(LightAttack, "J", KeyJ, "J", "PRESS", "Light", 1, "LightAttack") \
	X(HeavyAttack, "K", KeyK, "K", "PRESS", "Heavy", 1, "HeavyAttack") \
	X(Dodge, "L", KeyL, "L", "PRESS", "Dodge", 1, "Dodge") \
	X(Jump, "Space", Space, "SPACE", "PRESS", "Jump", 1, "Jump") \
	X(EndOrCut, "Enter", Return, "ENTER", "END", "", 2, \
		"step run mode: the action ends and every waiting press comes out; live run mode: the running action ends now") \
	X(Clear, "Backspace", Back, "BKSP", "CLEAR", "clear", 5, "clears the buffer and both rows") \
	X(Expiry, "E", KeyE, "E", "EXPIRY", "expiry", 3, "expiry on or off") \
	X(RunMode, "T", KeyT, "T", "RUN MODE", "", 4, "step or live run mode")

namespace quellon
{
	enum class eControlKey : std::uint8_t
	{
#define QUELLON_CONTROL_KEY_ENUMERATOR(i_key, ...) i_key,
		QUELLON_CONTROL_KEYS(QUELLON_CONTROL_KEY_ENUMERATOR)
#undef QUELLON_CONTROL_KEY_ENUMERATOR
	};

	// A row of the table without its key code, which only the controls need
	struct sControlKeyText
	{
		eControlKey key;
		const char* name;
		const char* legendName;
		const char* legendCaption;
		const char* statusText;
		std::uint8_t helpLine;
		const char* helpText;
	};

	inline constexpr sControlKeyText ControlKeys[] = {
#define QUELLON_CONTROL_KEY_TEXT(i_key, i_name, i_virtualKey, i_legendName, i_legendCaption, i_statusText, i_helpLine, i_helpText) \
	{ eControlKey::i_key, i_name, i_legendName, i_legendCaption, i_statusText, i_helpLine, i_helpText },
		QUELLON_CONTROL_KEYS(QUELLON_CONTROL_KEY_TEXT)
#undef QUELLON_CONTROL_KEY_TEXT
	};

	inline constexpr const char* GetControlKeyName(const eControlKey i_key)
	{
		return ControlKeys[static_cast<std::uint8_t>(i_key)].name;
	}

	// False for a name that no key has; names are case-sensitive
	inline constexpr bool FindControlKey(const std::string_view i_name, eControlKey& o_key)
	{
		for (const auto& entry : ControlKeys)
		{
			if (i_name == entry.name)
			{
				o_key = entry.key;
				return true;
			}
		}
		return false;
	}

	// Whether the key at i_index of ControlKeys stands with the key before it (one legend bracket)
	inline constexpr bool IsGroupedWithPrevious(const std::size_t i_index)
	{
		return (i_index > 0) && (std::string_view(ControlKeys[i_index].legendCaption) == ControlKeys[i_index - 1].legendCaption);
	}

	// Whether the key at i_index stands with a neighbour
	inline constexpr bool IsInGroup(const std::size_t i_index)
	{
		return IsGroupedWithPrevious(i_index) || ((i_index + 1 < std::size(ControlKeys)) && IsGroupedWithPrevious(i_index + 1));
	}

	namespace ControlKeyChecks
	{
		// The help's lines run from 0 without a gap, and the keys of one line are neighbours
		constexpr bool AreHelpLinesWhole()
		{
			const std::size_t count = std::size(ControlKeys);
			for (std::size_t line = 0; line < count; ++line)
			{
				std::size_t first = count, last = 0, keys = 0;
				for (std::size_t i = 0; i < count; ++i)
				{
					if (ControlKeys[i].helpLine == line)
					{
						first = (keys == 0) ? i : first;
						last = i;
						++keys;
					}
				}
				if ((keys != 0) && (last - first + 1 != keys))
				{
					return false;
				}
				const bool isLaterLineUsed = [&] {
					for (const auto& entry : ControlKeys)
					{
						if (entry.helpLine > line)
						{
							return true;
						}
					}
					return false;
				}();
				if ((keys == 0) && isLaterLineUsed)
				{
					return false;
				}
			}
			return true;
		}
		static_assert(AreHelpLinesWhole(), "a help line that no key has, or one whose keys are not neighbours");
	}
}

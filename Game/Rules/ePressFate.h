#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace quellon
{
	// How a press left the buffer
	enum class ePressFate : std::uint8_t
	{
		Output,
		Expired,
		ThrownAway,
		Replaced,
		PushedOut,
		Cleared,
		// Not a fate: how many there are
		Count,
	};

	// What each fate is called and means, and how the timeline draws it: everything told of a fate
	// is here, so a new one is a row, not a hunt through the tool
	struct sPressFateRow
	{
		// None for the presses that still wait at the end
		std::optional<ePressFate> fate;
		// In the presses' CSV, the timeline's tooltips and its legend
		const char* name;
		// The timeline's bars and legend
		const char* colour;
		// "The press left the buffer because ...", as docs/designers-loop.md's table says it
		const char* meaning;
	};

	// Indexed by the fate, then the row of a press that still waits
	inline constexpr sPressFateRow PressFateRows[] = {
		{ ePressFate::Output, "output", "#2f9e44", "it was used; `detail` is the output's reason, as in its rule line" },
		{ ePressFate::Expired, "expired", "#e8b100", "it waited longer than its window (expiry on)" },
		{ ePressFate::ThrownAway, "thrown-away", "#d6336c", "an attack pressed before a dodge that cut the attack short" },
		{ ePressFate::Replaced, "replaced", "#7950f2", "duplicates off: a newer press of the same input took its place" },
		{ ePressFate::PushedOut, "pushed-out", "#f76707", "the buffer was full when a newer press came" },
		{ ePressFate::Cleared, "cleared", "#868e96",
			"Backspace, a mode change, a run-mode change or a reload emptied the buffer; `detail` says which" },
		{ std::nullopt, "waiting", "#1c7ed6", "it was still in the buffer at the end (`ended_at_step` empty)" },
	};

	namespace PressFateTable
	{
		constexpr bool HasEveryFateInOrder()
		{
			constexpr auto count = static_cast<std::size_t>(ePressFate::Count);
			if (std::size(PressFateRows) != count + 1 || PressFateRows[count].fate.has_value())
			{
				return false;
			}
			for (std::size_t i = 0; i < count; ++i)
			{
				if (PressFateRows[i].fate != static_cast<ePressFate>(i))
				{
					return false;
				}
			}
			return true;
		}
	}
	static_assert(PressFateTable::HasEveryFateInOrder(), "PressFateRows needs a row for each fate, in the enum's order, then the waiting row");

	// The row of a fate, or of a press that still waits
	constexpr const sPressFateRow& GetPressFateRow(const std::optional<ePressFate>& i_fate)
	{
		return PressFateRows[i_fate ? static_cast<std::size_t>(*i_fate) : static_cast<std::size_t>(ePressFate::Count)];
	}
}

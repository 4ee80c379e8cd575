#pragma once

#include <cstdint>
#include <string_view>

namespace quellon
{
	// The keys that the controls act on besides Escape, in the order one poll reads them. A recorded
	// session names a key by its name here; the reload of the table (F5) is recorded with the table
	// it loaded, so it has no entry.
	enum class eControlKey : std::uint8_t
	{
		Free,
		Attacking,
		InTheAir,
		LightAttack,
		HeavyAttack,
		Dodge,
		Jump,
		EndOrCut,
		Clear,
		Expiry,
		RunMode,
	};

	struct sControlKeyName
	{
		eControlKey key;
		const char* name;
	};

	inline constexpr sControlKeyName ControlKeyNames[] = {
		{ eControlKey::Free, "1" },
		{ eControlKey::Attacking, "2" },
		{ eControlKey::InTheAir, "3" },
		{ eControlKey::LightAttack, "J" },
		{ eControlKey::HeavyAttack, "K" },
		{ eControlKey::Dodge, "L" },
		{ eControlKey::Jump, "Space" },
		{ eControlKey::EndOrCut, "Enter" },
		{ eControlKey::Clear, "Backspace" },
		{ eControlKey::Expiry, "E" },
		{ eControlKey::RunMode, "T" },
	};

	inline constexpr const char* GetControlKeyName(const eControlKey i_key)
	{
		return ControlKeyNames[static_cast<std::uint8_t>(i_key)].name;
	}

	// False for a name that no key has; names are case-sensitive
	inline constexpr bool FindControlKey(const std::string_view i_name, eControlKey& o_key)
	{
		for (const auto& entry : ControlKeyNames)
		{
			if (i_name == entry.name)
			{
				o_key = entry.key;
				return true;
			}
		}
		return false;
	}
}

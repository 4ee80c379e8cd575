#pragma once

#include "Game/Rules/ControlKeys.h"

#include <cstdint>

// What each control key does to the rules' histories (the buffer, the pressed and the output row):
// the rules take from here what emptied them, and the session reader bounds a session's history
// text by it. The switch names every key, so a new key stops the build here until it has its effect.
namespace quellon
{
	enum class eHistoryEffect : std::uint8_t
	{
		None,
		// A press joins the pressed history, and the output history may grow by one
		AddsAPress,
		// The rules may write both histories out
		Writes,
		// The buffer and both histories are emptied
		Empties,
	};

	struct sHistoryEffect
	{
		eHistoryEffect effect = eHistoryEffect::None;
		// For Empties: what the press fates say emptied the buffer
		const char* cause = nullptr;
	};

	inline constexpr sHistoryEffect GetHistoryEffect(const eControlKey i_key)
	{
		switch (i_key)
		{
		case eControlKey::Free:
		case eControlKey::Attacking:
		case eControlKey::InTheAir:
			return { eHistoryEffect::Empties, "a mode change" };
		case eControlKey::LightAttack:
		case eControlKey::HeavyAttack:
		case eControlKey::Dodge:
		case eControlKey::Jump:
			return { eHistoryEffect::AddsAPress };
		case eControlKey::EndOrCut:
			return { eHistoryEffect::Writes };
		case eControlKey::Clear:
			// The key itself, by its session name
			return { eHistoryEffect::Empties, GetControlKeyName(eControlKey::Clear) };
		case eControlKey::Expiry:
			return {};
		case eControlKey::RunMode:
			return { eHistoryEffect::Empties, "a run-mode change" };
		}
		return {};
	}
}

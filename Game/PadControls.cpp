// Pads' presses as the keys they are bound to (Game/PadBindings.h), once per loop iteration
#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Game/PadBindings.h"

namespace quellon
{
	// Takes the waiting transitions in batches of up to 64 until one comes back short, since a
	// full batch may have left more behind. Batches of 64 and 6 end after the second; after
	// exactly 64 another call is needed to find 0.
	void cPelkoGame::ActOnPads()
	{
		PadBindings::LogPadNotices();
		Platform::sInputTransition transitions[64];
		std::size_t count = 0;
		do
		{
			std::size_t droppedCount = 0;
			count = Platform::TakeInputTransitions(transitions, std::size(transitions), droppedCount);
			if (droppedCount > 0)
			{
				Log::Error("%llu presses and releases of pads were lost: the program fell too far behind", static_cast<unsigned long long>(droppedCount));
			}
			for (std::size_t index = 0; index < count; ++index)
			{
				const Platform::sInputTransition& transition = transitions[index];
				// A replay plays the session's keys instead; a release acts on nothing
				if ((transition.device != Platform::eInputDevice::Pad) || !transition.isDown || isReplaying)
				{
					continue;
				}
				std::int32_t virtualKeys[PadBindings::BindingCount];
				const std::size_t keyCount = PadBindings::GetBoundKeys(static_cast<Platform::ePadButton>(transition.code), virtualKeys);
				// One press may act as several keys, in the order of Bindings; an unbound button
				// gives none.
				for (std::size_t key = 0; key < keyCount; ++key)
				{
					ActOnPressedKey(virtualKeys[key]);
				}
			}
		} while (count == std::size(transitions));
	}

	// Escape and F5 are handled first because they have no row in the table of control keys; a
	// code found in neither place does nothing.
	void cPelkoGame::ActOnPressedKey(const std::int32_t i_virtualKey)
	{
		if (i_virtualKey == Platform::VirtualKeys::Escape)
		{
			Exit(0);
			return;
		}
		if (i_virtualKey == Platform::VirtualKeys::F5)
		{
			ReloadInputTable();
			return;
		}
		// Built from the shared key table, so the key codes can't drift from the enum; the macro
		// uses the first and third columns and drops the rest.
		static constexpr struct
		{
			std::int32_t virtualKey;
			eControlKey key;
		} KeysOfTheControls[] = {
#define QUELLON_PAD_CONTROL_KEY(i_key, i_name, i_virtualKey, ...) { Platform::VirtualKeys::i_virtualKey, eControlKey::i_key },
			QUELLON_CONTROL_KEYS(QUELLON_PAD_CONTROL_KEY)
#undef QUELLON_PAD_CONTROL_KEY
		};
		for (const auto& control : KeysOfTheControls)
		{
			if (control.virtualKey == i_virtualKey)
			{
				ActOnKey(control.key);
				return;
			}
		}
	}
}

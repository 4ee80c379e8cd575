#pragma once

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Pads.h"

#include <cstddef>
#include <cstdint>

// Which pad button acts as which key: one settings.ini string global per key of the controls, each
// naming a button of the standard gamepad layout. A pad's press is then that key's press in every
// respect (a session records the key), so nothing after the controls knows about pads.
namespace quellon::PadBindings
{
	struct sBinding
	{
		// The settings.ini global
		const char* settingName;
		// The key it acts as (a Windows virtual-key code, as the controls read keys)
		std::int32_t virtualKey;
		Platform::ePadButton defaultButton;
	};
	inline constexpr sBinding Bindings[] = {
		{ "padLightAttack", Platform::VirtualKeys::KeyJ, Platform::ePadButton::West },
		{ "padHeavyAttack", Platform::VirtualKeys::KeyK, Platform::ePadButton::North },
		{ "padDodge", Platform::VirtualKeys::KeyL, Platform::ePadButton::East },
		{ "padJump", Platform::VirtualKeys::Space, Platform::ePadButton::South },
		{ "padFree", Platform::VirtualKeys::Key1, Platform::ePadButton::Left },
		{ "padAttacking", Platform::VirtualKeys::Key2, Platform::ePadButton::Up },
		{ "padInTheAir", Platform::VirtualKeys::Key3, Platform::ePadButton::Right },
		{ "padEnter", Platform::VirtualKeys::Return, Platform::ePadButton::Start },
		{ "padExpiry", Platform::VirtualKeys::KeyE, Platform::ePadButton::LeftTrigger },
		{ "padRunMode", Platform::VirtualKeys::KeyT, Platform::ePadButton::LeftShoulder },
		{ "padClear", Platform::VirtualKeys::Back, Platform::ePadButton::Down },
		{ "padReload", Platform::VirtualKeys::F5, Platform::ePadButton::RightTrigger },
		{ "padEscape", Platform::VirtualKeys::Escape, Platform::ePadButton::Select },
	};
	inline constexpr std::size_t BindingCount = std::size(Bindings);

	// Reads every binding from settings.ini: one it doesn't set keeps its default silently, a value
	// that names no button is logged and keeps its default
	void Load();
	// Every binding at its default (before Load; tests)
	void UseDefaults();

	// The button bound now to Bindings[i_binding]
	Platform::ePadButton GetButton(std::size_t i_binding);
	// The keys that the button acts as, in the order of Bindings (a button may be bound to more than
	// one), and how many
	std::size_t GetBoundKeys(Platform::ePadButton i_button, std::int32_t (&o_virtualKeys)[BindingCount]);

	// "Connected pad NAME", "Disconnected pad NAME" and the pads that can't be opened, for every
	// notice of the pad reader that waits (any thread; the controls call it once per poll)
	void LogPadNotices();
}

// The keys, once per loop iteration, and the status line in the main window's title bar

#include "Game/cPelkoGame.h"

#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"

#include <cstdio>

namespace quellon
{
	namespace
	{
		// Bit 0 only says that the key went down since an earlier call, which alone is no key down
		constexpr std::uint16_t KeyDownMask = 0xFFFE;
		constexpr std::uint32_t StatusTimeoutMilliseconds = 20;

		struct sControl
		{
			eControlKey key;
			std::int32_t virtualKey;
		};
		// In the order of eControlKey, which is the order one poll acts on them
		constexpr sControl Controls[] = {
			{ eControlKey::Free, '1' },
			{ eControlKey::Attacking, '2' },
			{ eControlKey::InTheAir, '3' },
			{ eControlKey::LightAttack, 'J' },
			{ eControlKey::HeavyAttack, 'K' },
			{ eControlKey::Dodge, 'L' },
			{ eControlKey::Jump, Platform::VirtualKeys::Space },
			{ eControlKey::EndOrCut, Platform::VirtualKeys::Return },
			{ eControlKey::Clear, Platform::VirtualKeys::Back },
			{ eControlKey::Expiry, 'E' },
			{ eControlKey::RunMode, 'T' },
		};

		bool IsKeyDown(const std::int32_t i_virtualKey)
		{
			return (Platform::GetAsyncKeyState(i_virtualKey) & KeyDownMask) != 0;
		}
	}

	bool cPelkoGame::IsKeyPressed(const std::int32_t i_virtualKey)
	{
		const bool isDown = IsKeyDown(i_virtualKey);
		bool& wasDown = wasKeyDown[static_cast<std::uint8_t>(i_virtualKey)];
		const bool isPressed = isDown && !wasDown;
		wasDown = isDown;
		return isPressed;
	}

	void cPelkoGame::UpdateFromInput()
	{
		// One reading of the whole keyboard serves every key of this poll
		Platform::ReadKeyboardState();

		// Escape acts on every poll while it is held, and the rest of the poll still runs
		if (IsKeyDown(Platform::VirtualKeys::Escape))
		{
			Exit(0);
		}
		for (const auto& control : Controls)
		{
			if (IsKeyPressed(control.virtualKey))
			{
				Act(control.key);
			}
		}

		if (doesStatusNeedSending)
		{
			BuildStatusText();
			SendStatusText();
		}

		UpdateBoard();
	}

	void cPelkoGame::Act(const eControlKey i_key)
	{
		switch (i_key)
		{
		case eControlKey::Free:
			SetMode(eMode::Free);
			break;
		case eControlKey::Attacking:
			SetMode(eMode::Attacking);
			break;
		case eControlKey::InTheAir:
			SetMode(eMode::InTheAir);
			break;
		case eControlKey::LightAttack:
			Press(lightAttackInput);
			break;
		case eControlKey::HeavyAttack:
			Press(heavyAttackInput);
			break;
		case eControlKey::Dodge:
			Press(dodgeInput);
			break;
		case eControlKey::Jump:
			Press(jumpInput);
			break;
		case eControlKey::EndOrCut:
			if (isLiveRunMode)
			{
				CutAction();
			}
			else
			{
				EndAction();
			}
			break;
		case eControlKey::Clear:
			Clear();
			break;
		case eControlKey::Expiry:
			ToggleExpiry();
			break;
		case eControlKey::RunMode:
			ToggleRunMode();
			break;
		}
	}

	const char* cPelkoGame::GetModeDisplayText(const eMode i_mode)
	{
		switch (i_mode)
		{
		case eMode::Free:
			return "Free";
		case eMode::Attacking:
			return "Attacking";
		case eMode::InTheAir:
			return "In the air";
		}
		return "?";
	}

	const char* cPelkoGame::GetEnterText(const eMode i_mode)
	{
		switch (i_mode)
		{
		case eMode::Attacking:
			return "attack ends";
		case eMode::InTheAir:
			return "land";
		case eMode::Free:
			break;
		}
		return "-";
	}

	void cPelkoGame::BuildStatusText()
	{
		std::snprintf(statusText, sizeof(statusText),
			"Input Buffering  |  Mode: %s  (1 Free, 2 Attacking, 3 In the air)  |  J Light, K Heavy, L Dodge, Space Jump"
			"  |  Enter: %s   Backspace: clear   E: expiry %s   T: %s",
			GetModeDisplayText(mode), GetEnterText(mode), isExpiryOn ? "on" : "off", isLiveRunMode ? "live" : "step");
	}

	void cPelkoGame::SendStatusText()
	{
		// The window belongs to the main thread, so a busy main thread may only delay the title; an
		// unsent status is tried again in the next iteration
		const Platform::tWindow window = Platform::FindWindowByClass(GetWindowClassName());
		if (window == nullptr)
		{
			return;
		}
		if (Platform::SetWindowTextWithTimeout(window, statusText, StatusTimeoutMilliseconds))
		{
			doesStatusNeedSending = false;
		}
		Platform::ForgetFoundWindow(window);
	}
}

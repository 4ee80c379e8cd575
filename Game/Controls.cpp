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

		constexpr std::int32_t Key1 = 0x31;
		constexpr std::int32_t Key2 = 0x32;
		constexpr std::int32_t Key3 = 0x33;
		constexpr std::int32_t KeyE = 0x45;
		constexpr std::int32_t KeyJ = 0x4A;
		constexpr std::int32_t KeyK = 0x4B;
		constexpr std::int32_t KeyL = 0x4C;
		constexpr std::int32_t KeyT = 0x54;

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
		if (IsKeyPressed(Key1))
		{
			SetMode(eMode::Free);
		}
		if (IsKeyPressed(Key2))
		{
			SetMode(eMode::Attacking);
		}
		if (IsKeyPressed(Key3))
		{
			SetMode(eMode::InTheAir);
		}
		if (IsKeyPressed(KeyJ))
		{
			Press(lightAttackInput);
		}
		if (IsKeyPressed(KeyK))
		{
			Press(heavyAttackInput);
		}
		if (IsKeyPressed(KeyL))
		{
			Press(dodgeInput);
		}
		if (IsKeyPressed(Platform::VirtualKeys::Space))
		{
			Press(jumpInput);
		}
		if (IsKeyPressed(Platform::VirtualKeys::Return))
		{
			if (isLiveRunMode)
			{
				CutAction();
			}
			else
			{
				EndAction();
			}
		}
		if (IsKeyPressed(Platform::VirtualKeys::Back))
		{
			Clear();
		}
		if (IsKeyPressed(KeyE))
		{
			ToggleExpiry();
		}
		if (IsKeyPressed(KeyT))
		{
			ToggleRunMode();
		}

		if (doesStatusNeedSending)
		{
			BuildStatusText();
			SendStatusText();
		}

		UpdateBoard();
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

// The keys, once per loop iteration, and the status line in the main window's title bar

#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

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

		struct sControlKey
		{
			std::int32_t virtualKey;
			eControlKey key;
		};

		// In the order of ControlKeyNames, which is the order in which one poll reads them
		constexpr sControlKey ControlKeys[] = {
			{ Key1, eControlKey::Free },
			{ Key2, eControlKey::Attacking },
			{ Key3, eControlKey::InTheAir },
			{ KeyJ, eControlKey::LightAttack },
			{ KeyK, eControlKey::HeavyAttack },
			{ KeyL, eControlKey::Dodge },
			{ Platform::VirtualKeys::Space, eControlKey::Jump },
			{ Platform::VirtualKeys::Return, eControlKey::EndOrCut },
			{ Platform::VirtualKeys::Back, eControlKey::Clear },
			{ KeyE, eControlKey::Expiry },
			{ KeyT, eControlKey::RunMode },
		};
		constexpr bool AreInNameOrder()
		{
			if (std::size(ControlKeys) != std::size(ControlKeyNames))
			{
				return false;
			}
			for (std::size_t i = 0; i < std::size(ControlKeys); ++i)
			{
				if (ControlKeys[i].key != ControlKeyNames[i].key)
				{
					return false;
				}
			}
			return true;
		}
		static_assert(AreInNameOrder());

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
		if (isReplaying)
		{
			// The session's keys instead of the keyboard's
			++replayFrameCount;
			PlayDueEvents();
		}
		else
		{
			for (const auto& control : ControlKeys)
			{
				if (IsKeyPressed(control.virtualKey))
				{
					ActOnKey(control.key);
				}
			}
			if (IsKeyPressed(Platform::VirtualKeys::F5))
			{
				ReloadInputTable();
			}
		}

		if (doesStatusNeedSending)
		{
			BuildStatusText();
			SendStatusText();
		}

		board.Refresh();
	}

	void cPelkoGame::ActOnKey(const eControlKey i_key)
	{
		// The count before the key acts: a replay acts it at the same count, before the next step
		const std::uint64_t stepCount = rules.GetStepCount();
		rules.Act(i_key);
		recorder.Key(stepCount, i_key);
	}

	void cPelkoGame::ReloadInputTable()
	{
		// The loader logs why it refuses a file
		cInputBuffer table;
		if (table.Load(cInputBuffer::DefaultPath).IsFailure())
		{
			return;
		}
		// Checked before the table is taken, so that the recording and the run never part
		if (std::string why; recorder.IsRecording() && !cSessionRecorder::CanHold(table, why))
		{
			Log::Error("The input table wasn't reloaded: the session file %s can't hold it (%s); the running table stays", Text::ShortenForASentence(options.recordPath).c_str(),
				why.c_str());
			return;
		}
		rules.ReplaceTable(std::move(table));
		recorder.Reload(rules.GetStepCount(), rules.GetInputBuffer());
	}

	void cPelkoGame::OnStatusChanged()
	{
		doesStatusNeedSending = true;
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
			"%s%s%sInput Buffering  |  Mode: %s  (1 Free, 2 Attacking, 3 In the air)  |  J Light, K Heavy, L Dodge, Space Jump"
			"  |  Enter: %s   Backspace: clear   E: expiry %s   T: %s",
			isReplaying ? "Replay of " : "", isReplaying ? shownReplayPath.c_str() : "", isReplaying ? "  |  " : "",
			GetModeDisplayText(rules.GetMode()), GetEnterText(rules.GetMode()), rules.IsExpiryOn() ? "on" : "off",
			rules.IsLiveRunMode() ? "live" : "step");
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

// The keys, once per loop iteration, and the status line in the main window's title bar. Every key
// going down since the previous iteration is a press, in the order the keys went down: a tap that
// went down and up between two iterations counts, and two taps are two presses.

#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Pads.h"
#include "Game/PadBindings.h"

#include <cinttypes>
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

		struct sPolledKey
		{
			std::int32_t virtualKey;
			eControlKey key;
		};

		// In the order of the table, which is the order in which one poll reads them
		constexpr sPolledKey PolledKeys[] = {
#define QUELLON_POLLED_KEY(i_key, i_name, i_virtualKey, ...) { Platform::VirtualKeys::i_virtualKey, eControlKey::i_key },
			QUELLON_CONTROL_KEYS(QUELLON_POLLED_KEY)
#undef QUELLON_POLLED_KEY
		};

		// Writes into a fixed text, cutting what doesn't fit, so that a status line needs no allocation
		class cStatusWriter
		{
		public:
			cStatusWriter(char* const io_text, const std::size_t i_size) : text(io_text), size(i_size) { text[0] = '\0'; }
			void Append(const char* const i_part)
			{
				for (const char* c = i_part; (*c != '\0') && (length + 1 < size); ++c)
				{
					text[length++] = *c;
				}
				text[length] = '\0';
			}

		private:
			char* text;
			std::size_t size;
			std::size_t length = 0;
		};

		bool IsKeyDown(const std::int32_t i_virtualKey)
		{
			return (Platform::GetAsyncKeyState(i_virtualKey) & KeyDownMask) != 0;
		}
	}

	const eControlKey* cPelkoGame::FindControlKey(const std::int32_t i_virtualKey)
	{
		for (const auto& control : PolledKeys)
		{
			if (control.virtualKey == i_virtualKey)
			{
				return &control.key;
			}
		}
		return nullptr;
	}

	void cPelkoGame::ActOnKeyGoingDown(const std::int32_t i_virtualKey, bool& io_hasExited)
	{
		if (i_virtualKey == Platform::VirtualKeys::Escape)
		{
			// A tap of Escape between two polls ends the program too
			if (!io_hasExited)
			{
				Exit(0);
				io_hasExited = true;
			}
		}
		else if (isReplaying)
		{
			// The session's keys instead of the keyboard's and the pads'
		}
		else if (i_virtualKey == Platform::VirtualKeys::F5)
		{
			ReloadInputTable();
		}
		else if (const eControlKey* const key = FindControlKey(i_virtualKey))
		{
			ActOnKey(*key);
		}
	}

	void cPelkoGame::UpdateFromInput()
	{
		// The pads that came and went since the previous poll, before their presses
		PadBindings::LogPadNotices();
		// One reading of the whole keyboard serves every key of this poll
		Platform::ReadKeyboardState();

		// Escape acts on every poll while it is held, and the rest of the poll still runs
		bool hasExited = false;
		if (IsKeyDown(Platform::VirtualKeys::Escape))
		{
			Exit(0);
			hasExited = true;
		}
		// Every transition waiting, in batches: a long stall leaves many
		bool isMoreWaiting = true;
		while (isMoreWaiting)
		{
			std::size_t droppedCount = 0;
			const std::size_t count = Platform::TakeInputTransitions(transitions, std::size(transitions), droppedCount);
			isMoreWaiting = (count == std::size(transitions));
			if (droppedCount > 0)
			{
				Log::Error("%" PRIu64 " key transition(s) were lost because the queue of key transitions was full", static_cast<std::uint64_t>(droppedCount));
			}
			for (std::size_t i = 0; i < count; ++i)
			{
				const Platform::sInputTransition& transition = transitions[i];
				if (!transition.isDown)
				{
					continue;
				}
				if (transition.device == Platform::eInputDevice::Keyboard)
				{
					ActOnKeyGoingDown(transition.code, hasExited);
				}
				else if (transition.device == Platform::eInputDevice::Pad)
				{
					// A pad's button acts as every key bound to it
					std::int32_t virtualKeys[PadBindings::BindingCount];
					const std::size_t keyCount = PadBindings::GetBoundKeys(static_cast<Platform::ePadButton>(transition.code), virtualKeys);
					for (std::size_t key = 0; key < keyCount; ++key)
					{
						ActOnKeyGoingDown(virtualKeys[key], hasExited);
					}
				}
			}
		}
		if (isReplaying)
		{
			++replayFrameCount;
			PlayDueEvents();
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

	const char* cPelkoGame::GetKeyStateText(const eControlKey i_key) const
	{
		switch (i_key)
		{
		case eControlKey::EndOrCut:
			return GetEnterText(rules.GetMode());
		case eControlKey::Expiry:
			return rules.IsExpiryOn() ? "on" : "off";
		case eControlKey::RunMode:
			return rules.IsLiveRunMode() ? "live" : "step";
		default:
			return nullptr;
		}
	}

	void cPelkoGame::BuildStatusText()
	{
		cStatusWriter status(statusText, sizeof(statusText));
		if (isReplaying)
		{
			status.Append("Replay of ");
			status.Append(shownReplayPath.c_str());
			status.Append("  |  ");
		}
		status.Append("Input Buffering");
		const std::size_t count = std::size(ControlKeys);
		bool isInModeGroup = false;
		for (std::size_t i = 0; i < count; ++i)
		{
			const auto& key = ControlKeys[i];
			if (!IsInGroup(i))
			{
				// Keys of their own share one part: "Enter: land   Backspace: clear"
				status.Append(((i > 0) && !IsInGroup(i - 1)) ? "   " : "  |  ");
				status.Append(key.name);
				status.Append(": ");
				status.Append(key.statusText);
				if (const char* const state = GetKeyStateText(key.key))
				{
					status.Append((key.statusText[0] != '\0') ? " " : "");
					status.Append(state);
				}
				continue;
			}
			// A group is a part of its own, "J Light, K Heavy"; the mode keys follow the mode itself
			if (IsGroupedWithPrevious(i))
			{
				status.Append(", ");
			}
			else
			{
				status.Append("  |  ");
				isInModeGroup = (key.key == eControlKey::Free);
				if (isInModeGroup)
				{
					status.Append("Mode: ");
					status.Append(GetModeDisplayText(rules.GetMode()));
					status.Append("  (");
				}
			}
			status.Append(key.name);
			status.Append(" ");
			status.Append(key.statusText);
			if (isInModeGroup && ((i + 1 == count) || !IsGroupedWithPrevious(i + 1)))
			{
				status.Append(")");
				isInModeGroup = false;
			}
		}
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

// The buffering rules: what each press does in each mode, how actions end, and expiry

#include "Game/Rules/cRules.h"

#include "Engine/Foundation/Log.h"
#include "Game/Rules/HistoryEffects.h"
#include "Game/Rules/InputTableSource.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace quellon
{
	namespace
	{
		// A starting reservation rather than a limit: a history that outgrows 64 entries still
		// works, but its push_back then allocates.
		constexpr std::size_t HistoryReservation = 64;

		// What the press fates say emptied the buffer when the key's operation emptied it
		constexpr const char* EmptiedBy(const eControlKey i_key)
		{
			return GetHistoryEffect(i_key).cause;
		}
		// The cause must not be null because ResetHistories hands it on to the press-fate listener
		// as the reason for each press cleared.
		constexpr bool IsEmptying(const eControlKey i_key)
		{
			return (GetHistoryEffect(i_key).effect == eHistoryEffect::Empties) && (EmptiedBy(i_key) != nullptr);
		}
		// The operations of these keys empty the histories, and the session reader counts on it
		static_assert(IsEmptying(eControlKey::Free) && IsEmptying(eControlKey::Attacking) && IsEmptying(eControlKey::InTheAir)
				&& IsEmptying(eControlKey::Clear) && IsEmptying(eControlKey::RunMode),
			"a key whose operation empties the histories has the effect Empties and a cause");

		constexpr eControlKey KeyOfMode(const cRules::eMode i_mode)
		{
			switch (i_mode)
			{
			case cRules::eMode::Free:
				return eControlKey::Free;
			case cRules::eMode::Attacking:
				return eControlKey::Attacking;
			case cRules::eMode::InTheAir:
				return eControlKey::InTheAir;
			}
			// Reached only by a value outside the enumeration. The switch has no default, so a
			// compiler can warn when a new mode has no case.
			return eControlKey::Free;
		}
	}

	// The presses are cleared while they are still in the buffer, so the listener hears of each
	// one. The roles are forgotten before the load, because a failed load returns without
	// resolving them and they must not keep indices into the former table.
	cResultCode cRules::LoadInputTable(const char* i_path)
	{
		// The load empties the buffer, whether or not the file is good
		ClearBufferedPresses("a reload");
		ForgetInputs();
		const cResultCode result = inputBuffer.Load(i_path);
		if (result.IsSuccess())
		{
			ResolveInputs();
		}
		return result;
	}

	void cRules::SetTable(cInputBuffer&& i_table)
	{
		// The presses waiting in the old table's buffer go with it
		ClearBufferedPresses("a reload");
		// The move replaces the buffer along with the table, so the old presses have to be
		// reported before this point.
		inputBuffer = std::move(i_table);
		ForgetInputs();
		ResolveInputs();
	}

	// FindInput gives NoInput for a name that the table lacks. Press ignores that value, so the
	// matching key then does nothing.
	void cRules::ResolveInputs()
	{
		for (auto& role : roles)
		{
			role.input = inputBuffer.FindInput(role.name);
		}
	}

	void cRules::ForgetInputs()
	{
		for (auto& role : roles)
		{
			role.input = NoInput;
		}
	}

	// The sizes come from the table's names and capacity, so call this once the table is in place,
	// and again after replacing it.
	void cRules::ReserveStorage()
	{
		if (pressedHistory.capacity() < HistoryReservation)
		{
			pressedHistory.reserve(HistoryReservation);
		}
		if (outputHistory.capacity() < HistoryReservation)
		{
			outputHistory.reserve(HistoryReservation);
		}
		// Room for the longest list that a log message names: a full buffer, or a history up to its reservation
		describedInputs.reserve(inputBuffer.GetLongestDescriptionLength(std::max<std::size_t>(HistoryReservation, inputBuffer.GetBufferCapacity())));
		// The list, a name and the longest text around them
		ruleLine.reserve(describedInputs.capacity() + inputBuffer.GetLongestDescriptionLength(1) + 128);
	}

	cResultCode cRules::Reload(const char* i_path)
	{
		// Loading into a local leaves the running table, its presses and the roles untouched when
		// the file is refused, whereas LoadInputTable clears them first.
		cInputBuffer table;
		const cResultCode result = table.Load(i_path);
		if (result.IsSuccess())
		{
			ReplaceTable(std::move(table));
		}
		return result;
	}

	void cRules::ReplaceTable(cInputBuffer&& i_table)
	{
		// The order matters: SetTable reports the old presses as cleared, ResetHistories then
		// drops the histories and the action time, and ReserveStorage measures the new table.
		SetTable(std::move(i_table));
		ResetHistories("a reload");
		ReserveStorage();

		std::string values = "capacity " + std::to_string(inputBuffer.GetBufferCapacity()) + ", duplicates "
			+ (inputBuffer.AreDuplicatesAllowed() ? "yes" : "no");
		for (std::size_t i = 0; i < inputBuffer.GetInputCount(); ++i)
		{
			const auto input = static_cast<std::uint8_t>(i);
			const sInputDefinition& definition = inputBuffer.GetInputDefinition(input);
			values += ", ";
			values += inputBuffer.GetInputName(input);
			values += " window ";
			InputTableSource::AppendSeconds(values, definition.bufferWindow);
			values += " priority " + std::to_string(definition.priority);
		}
		WriteRuleLine(RuleLineFormats::Reloaded, values.c_str());
	}

	void cRules::ResetHistories(const char* i_cause)
	{
		ClearBufferedPresses(i_cause);
		pressedHistory.clear();
		outputHistory.clear();
		// Without this, StepRules would go on counting down an action from before the reset and
		// report its end. The mode, the expiry switch and the run mode are kept.
		actionTimeLeft = -1.0f;
		if (listener != nullptr)
		{
			listener->OnHistoriesCleared();
		}
	}

	void cRules::ClearBufferedPresses(const char* i_cause)
	{
		// The presses stay in the buffer during these calls and go together afterwards. A listener
		// that keeps its own list removes its front entry each time, so three waiting presses give
		// three calls with position 0.
		if (pressFateListener != nullptr)
		{
			// Oldest first, each one then at the front
			for (std::size_t i = inputBuffer.GetBufferedPressCount(); i > 0; --i)
			{
				pressFateListener->OnPressRemoved(0, ePressFate::Cleared, i_cause);
			}
		}
		inputBuffer.ClearPresses();
	}

	void cRules::RemovePress(const std::size_t i_position, const ePressFate i_fate, const char* i_detail)
	{
		// The listener is told before the removal, so i_position still refers to the press that is
		// about to go. A position past the end is not reported.
		if (pressFateListener != nullptr && i_position < inputBuffer.GetBufferedPressCount())
		{
			pressFateListener->OnPressRemoved(i_position, i_fate, i_detail);
		}
		inputBuffer.RemovePressAt(i_position);
	}

	std::uint8_t cRules::OutputHighestPriority(const std::span<const std::uint8_t> i_filter, const char* i_reason)
	{
		const std::int32_t position = inputBuffer.FindHighestPriority(i_filter);
		if (position < 0)
		{
			return NoInput;
		}
		// Copied before RemovePress, since the removal changes what stands at this position.
		const std::uint8_t output = inputBuffer.GetBufferedPresses()[static_cast<std::size_t>(position)].input;
		RemovePress(static_cast<std::size_t>(position), ePressFate::Output, i_reason);
		OutputPress(output, i_reason);
		return output;
	}

	// No argument may point into ruleLine, which is overwritten while the arguments are still
	// being read. Text in describedInputs is fine.
	void cRules::WriteRuleLine(const char* i_format, ...)
	{
		std::va_list arguments;
		va_start(arguments, i_format);
		std::va_list copy;
		// The first vsnprintf uses up its argument list, so a second pass needs its own copy.
		va_copy(copy, arguments);
		// Formatted into the room that the string has; only a longer line than any before allocates
		ruleLine.resize(ruleLine.capacity());
		// The extra 1 is the string's own terminator. With room for 200 characters, a line of 200
		// fits and is cut to size below, while one of 201 makes the string grow and is formatted
		// again.
		const int length = std::vsnprintf(ruleLine.data(), ruleLine.size() + 1, i_format, arguments);
		va_end(arguments);
		if (length < 0)
		{
			ruleLine.clear();
		}
		else if (static_cast<std::size_t>(length) > ruleLine.size())
		{
			ruleLine.resize(static_cast<std::size_t>(length));
			static_cast<void>(std::vsnprintf(ruleLine.data(), ruleLine.size() + 1, i_format, copy));
		}
		else
		{
			ruleLine.resize(static_cast<std::size_t>(length));
		}
		va_end(copy);
		if (ruleLineSink != nullptr)
		{
			ruleLineSink->OnRuleLine(ruleLine);
		}
		// Passed through "%s" so that a percent sign in the finished line is not read as a format.
		Log::Message("%s", ruleLine.c_str());
	}

	void cRules::NotifyStatusChanged()
	{
		if (listener != nullptr)
		{
			listener->OnStatusChanged();
		}
	}

	void cRules::Act(const eControlKey i_key)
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
			Press(GetInput(eRole::LightAttack));
			break;
		case eControlKey::HeavyAttack:
			Press(GetInput(eRole::HeavyAttack));
			break;
		case eControlKey::Dodge:
			Press(GetInput(eRole::Dodge));
			break;
		case eControlKey::Jump:
			Press(GetInput(eRole::Jump));
			break;
		case eControlKey::EndOrCut:
			// In the live run mode actions end by themselves, so Enter only cuts the running one short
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

	void cRules::Press(const std::uint8_t i_input)
	{
		// A role whose name is missing from the table arrives here as NoInput and leaves no trace,
		// not even in the history.
		if (i_input == NoInput)
		{
			return;
		}
		pressedHistory.push_back(i_input);

		// An index outside the table is kept in the history but never buffered, because StepRules
		// looks up the definition of each waiting press without a range check.
		if (i_input < inputBuffer.GetInputCount())
		{
			if (!inputBuffer.AreDuplicatesAllowed())
			{
				// One removal is enough, as each press clears its predecessor. This comes before
				// the capacity check: with room for two and Light, Jump waiting, another Light
				// leaves Jump, Light and pushes nothing out.
				const std::int32_t samePress = inputBuffer.FindOldestPressOf(i_input);
				if (samePress >= 0)
				{
					RemovePress(static_cast<std::size_t>(samePress), ePressFate::Replaced);
				}
			}
			if (inputBuffer.GetBufferedPressCount() >= inputBuffer.GetBufferCapacity())
			{
				RemovePress(0, ePressFate::PushedOut);
			}
			if (inputBuffer.AppendPress(i_input) && pressFateListener != nullptr)
			{
				pressFateListener->OnPressBuffered(i_input);
			}
		}

		switch (mode)
		{
		case eMode::Free:
			{
				// Entering Free empties the buffer and each press leaves it here, so normally the
				// press just made is the one that comes out. No action time starts in this mode.
				static_cast<void>(OutputHighestPriority({}, "the player is free"));
			}
			break;
		case eMode::Attacking:
			if (i_input == GetInput(eRole::Dodge))
			{
				for (const auto attackInput : { GetInput(eRole::LightAttack), GetInput(eRole::HeavyAttack) })
				{
					const std::int32_t attackPress = inputBuffer.FindOldestPressOf(attackInput);
					if (attackInput != NoInput && attackPress >= 0)
					{
						RemovePress(static_cast<std::size_t>(attackPress), ePressFate::ThrownAway);
						WriteRuleLine(RuleLineFormats::ThrownAway, inputBuffer.GetInputName(attackInput));
					}
				}
				const std::array<std::uint8_t, 1> dodgeOnly{ GetInput(eRole::Dodge) };
				// The filter keeps a waiting press of higher priority, such as a Jump, from coming
				// out in place of the dodge. It stays buffered.
				const std::uint8_t output = OutputHighestPriority(dodgeOnly, "a dodge cuts the attack short");
				if (output != NoInput)
				{
					if (isLiveRunMode)
					{
						// Replaces whatever time the interrupted action had left, so the next
						// press comes out when the dodge ends.
						actionTimeLeft = ActionDuration(output);
					}
				}
			}
			else
			{
				WriteRuleLine(RuleLineFormats::WaitsForTheAttack, inputBuffer.GetInputName(i_input),
					DescribeBufferedPresses());
				// The first press that has to wait starts the countdown. Later ones find it
				// running and do not extend it.
				if (isLiveRunMode && actionTimeLeft < 0.0f)
				{
					actionTimeLeft = 0.4f;
				}
			}
			break;
		case eMode::InTheAir:
			WriteRuleLine(RuleLineFormats::WaitsForTheLanding, inputBuffer.GetInputName(i_input),
				DescribeBufferedPresses());
			if (isLiveRunMode && actionTimeLeft < 0.0f)
			{
				actionTimeLeft = 0.45f;
			}
			break;
		}
	}

	void cRules::EndAction()
	{
		if (mode == eMode::Free)
		{
			return;
		}
		// The buffer is described before the loop below empties it.
		WriteRuleLine((mode == eMode::Attacking) ? RuleLineFormats::AttackEnded : RuleLineFormats::Landed, DescribeBufferedPresses());
		// An empty filter matches every press, so each pass removes one and the loop ends. With
		// Light at priority 1, Jump at 3 and Heavy at 1 waiting in that order, the output is Jump,
		// Light, Heavy. The mode stays as it is.
		while (inputBuffer.GetBufferedPressCount() > 0)
		{
			static_cast<void>(OutputHighestPriority({}, "highest priority left in the buffer"));
		}
		WriteRuleLine(RuleLineFormats::Pressed, DescribeInputs(pressedHistory));
		WriteRuleLine(RuleLineFormats::Outputs, DescribeInputs(outputHistory));
	}

	void cRules::CutAction()
	{
		if (actionTimeLeft > 0.0f)
		{
			// Zero still counts as running, so the next StepRules takes it below zero and ends the
			// action along the usual path. A negative value is left alone, as no action runs.
			actionTimeLeft = 0.0f;
		}
	}

	void cRules::SetMode(const eMode i_mode)
	{
		// Choosing the current mode again also empties everything. OnHistoriesCleared arrives
		// while GetMode still gives the old mode, and OnStatusChanged comes after the change.
		ResetHistories(EmptiedBy(KeyOfMode(i_mode)));
		mode = i_mode;
		NotifyStatusChanged();
		switch (i_mode)
		{
		case eMode::Free:
			WriteRuleLine(RuleLineFormats::ModeFree);
			break;
		case eMode::Attacking:
			WriteRuleLine(RuleLineFormats::ModeAttacking);
			break;
		case eMode::InTheAir:
			WriteRuleLine(RuleLineFormats::ModeInTheAir);
			break;
		}
	}

	void cRules::Clear()
	{
		ResetHistories(EmptiedBy(eControlKey::Clear));
		WriteRuleLine(RuleLineFormats::Cleared);
	}

	void cRules::ToggleExpiry()
	{
		NotifyStatusChanged();
		isExpiryOn = !isExpiryOn;
		WriteRuleLine(RuleLineFormats::Expiry, isExpiryOn ? "ON (each press is dropped after its buffer window)" : "OFF");
	}

	void cRules::ToggleRunMode()
	{
		isLiveRunMode = !isLiveRunMode;
		// Expiry follows the run mode here, which overrides an earlier ToggleExpiry.
		isExpiryOn = isLiveRunMode;
		ResetHistories(EmptiedBy(eControlKey::RunMode));
		NotifyStatusChanged();
		if (listener != nullptr)
		{
			listener->OnRunModeChanged();
		}
		WriteRuleLine(RuleLineFormats::RunMode, isLiveRunMode
			? "LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)"
			: "STEP (Enter ends the attack / jump)");
	}

	void cRules::StepRules(const float i_stepSeconds)
	{
		++stepCount;
		// Expiry runs before the action's end, so a press that runs out in this step can no longer
		// be output in it.
		if (isExpiryOn)
		{
			unsigned expiredCount = 0;
			std::size_t position = 0;
			while (position < inputBuffer.GetBufferedPressCount())
			{
				sBufferedPress& press = inputBuffer.GetBufferedPresses()[position];
				press.age += i_stepSeconds;
				// The age must exceed the window. With a window of 0.3 and steps of 1/15, a press
				// has waited about 0.27 after four steps and is dropped on the fifth, at about
				// 0.33.
				if (press.age > inputBuffer.GetInputDefinition(press.input).bufferWindow)
				{
					// The position is not advanced, because the next press moves into this place.
					RemovePress(position, ePressFate::Expired);
					++expiredCount;
				}
				else
				{
					++position;
				}
			}
			if (expiredCount > 0)
			{
				WriteRuleLine(RuleLineFormats::Expired, expiredCount,
					DescribeBufferedPresses());
			}
		}

		if (actionTimeLeft >= 0.0f)
		{
			actionTimeLeft -= i_stepSeconds;
			// An action of 0.35 has about 0.017 left after five steps of 1/15 and ends on the
			// sixth. The overshoot is not carried over, and one call ends at most one action,
			// however long the step.
			if (actionTimeLeft >= 0.0f)
			{
				return;
			}
			actionTimeLeft = -1.0f;
			const std::uint8_t output = OutputHighestPriority({}, "the previous action ended");
			if (output == NoInput)
			{
				WriteRuleLine(RuleLineFormats::EndedAndEmpty);
			}
			else
			{
				// The output starts an action of its own, so waiting presses come out one at a
				// time. When none is left, the time stays negative until another press starts it.
				actionTimeLeft = ActionDuration(output);
			}
		}
	}

	// Light attacks and inputs without a role share the last value. Callers rule out NoInput
	// first, since it would match any role missing from the table.
	float cRules::ActionDuration(const std::uint8_t i_input) const
	{
		if (i_input == GetInput(eRole::HeavyAttack))
		{
			return 0.7f;
		}
		if (i_input == GetInput(eRole::Dodge))
		{
			return 0.45f;
		}
		if (i_input == GetInput(eRole::Jump))
		{
			return 0.6f;
		}
		return 0.35f;
	}

	// Only records and logs the output. Taking the press out of the buffer is done beforehand by
	// OutputHighestPriority.
	void cRules::OutputPress(const std::uint8_t i_input, const char* i_reason)
	{
		outputHistory.push_back(i_input);
		WriteRuleLine(RuleLineFormats::Output, inputBuffer.GetInputName(i_input), i_reason);
	}

	const char* cRules::DescribeInputs(const std::span<const std::uint8_t> i_inputs)
	{
		// Both descriptions share this one string, so a single log line can use only one of them.
		inputBuffer.DescribeInputs(i_inputs, describedInputs);
		return describedInputs.c_str();
	}

	const char* cRules::DescribeBufferedPresses()
	{
		inputBuffer.DescribeBufferedPresses(describedInputs);
		return describedInputs.c_str();
	}
}

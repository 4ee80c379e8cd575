// The buffering rules: what each press does in each mode, how actions end, and expiry

#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"

#include <array>

namespace quellon
{
	// Puts the press into the buffer first, whatever the mode, and then lets the mode decide
	// whether something comes out at once. Even a free player's press takes this way, so the
	// priorities also decide there.
	void cPelkoGame::Press(const std::uint8_t i_input)
	{
		if (i_input == NoInput)
		{
			return;
		}
		pressedHistory.push_back(i_input);

		if (i_input < inputBuffer.GetInputCount())
		{
			// Without duplicates the older press makes way for the new one, which joins at the
			// end.
			if (!inputBuffer.AreDuplicatesAllowed())
			{
				const std::int32_t samePress = inputBuffer.FindOldestPressOf(i_input);
				if (samePress >= 0)
				{
					inputBuffer.RemovePressAt(static_cast<std::size_t>(samePress));
				}
			}
			// Comes after the removal of the duplicate, so a repeated press in a full buffer
			// pushes nothing else out: with a capacity of 3 and three presses waiting, repeating
			// one leaves 2 before this test.
			if (inputBuffer.GetBufferedPressCount() >= inputBuffer.GetBufferCapacity())
			{
				inputBuffer.RemoveOldestPress();
			}
			inputBuffer.AppendPress(i_input);
		}

		switch (mode)
		{
		case eMode::Free:
			{
				const std::uint8_t output = inputBuffer.TakeHighestPriority({});
				if (output != NoInput)
				{
					OutputPress(output, "the player is free");
				}
			}
			break;
		case eMode::Attacking:
			if (i_input == dodgeInput)
			{
				// Takes out at most one press of each attack, the oldest, before the dodge is
				// output.
				for (const auto attackInput : { lightAttackInput, heavyAttackInput })
				{
					const std::int32_t attackPress = inputBuffer.FindOldestPressOf(attackInput);
					if (attackInput != NoInput && attackPress >= 0)
					{
						inputBuffer.RemovePressAt(static_cast<std::size_t>(attackPress));
						Log::Message("%s was pressed before the dodge and was thrown away", inputBuffer.GetInputName(attackInput));
					}
				}
				// Limits the choice to the dodge; otherwise a waiting jump with a higher priority
				// could come out in its place.
				const std::array<std::uint8_t, 1> dodgeOnly{ dodgeInput };
				const std::uint8_t output = inputBuffer.TakeHighestPriority(dodgeOnly);
				if (output != NoInput)
				{
					OutputPress(output, "a dodge cuts the attack short");
					if (isLiveRunMode)
					{
						// The dodge's own duration replaces whatever was left of the attack.
						actionTimeLeft = ActionDuration(output);
					}
				}
			}
			else
			{
				Log::Message("%s waits for the attack to end (buffered: %s)", inputBuffer.GetInputName(i_input),
					DescribeBufferedPresses());
				// A negative time means that no action is running. The first waiting press starts
				// one, and later presses leave its time alone.
				if (isLiveRunMode && actionTimeLeft < 0.0f)
				{
					actionTimeLeft = 0.4f;
				}
			}
			break;
		case eMode::InTheAir:
			Log::Message("%s waits for the landing (buffered: %s)", inputBuffer.GetInputName(i_input),
				DescribeBufferedPresses());
			if (isLiveRunMode && actionTimeLeft < 0.0f)
			{
				actionTimeLeft = 0.45f;
			}
			break;
		}
	}

	// Empties the whole buffer in order of priority, unlike StepRules, which lets one press out
	// for each action that ends. The mode and both histories stay as they are.
	void cPelkoGame::EndAction()
	{
		if (mode == eMode::Free)
		{
			return;
		}
		Log::Message("%s. Buffered: %s", (mode == eMode::Attacking) ? "The attack ended" : "Landed",
			DescribeBufferedPresses());
		// Ends because each pass takes one press out of the buffer.
		while (inputBuffer.GetBufferedPressCount() > 0)
		{
			const std::uint8_t output = inputBuffer.TakeHighestPriority({});
			OutputPress(output, "highest priority left in the buffer");
		}
		Log::Message("Pressed: %s", DescribeInputs(pressedHistory));
		Log::Message("Output:  %s", DescribeInputs(outputHistory));
	}

	// Sets the time to 0 and not to -1, because StepRules still counts 0 as a running action: its
	// next step goes below 0 and releases a press in the usual way. With -1 the action would
	// vanish and the waiting presses would stay.
	void cPelkoGame::CutAction()
	{
		if (actionTimeLeft > 0.0f)
		{
			actionTimeLeft = 0.0f;
		}
	}

	void cPelkoGame::SetMode(const eMode i_mode)
	{
		inputBuffer.ClearPresses();
		pressedHistory.clear();
		outputHistory.clear();
		mode = i_mode;
		ResetTeapotPlayback();
		// No action is running until a press starts one.
		actionTimeLeft = -1.0f;
		doesStatusNeedSending = true;
		switch (i_mode)
		{
		case eMode::Free:
			Log::Message("Mode: Free. Every press is used right away");
			break;
		case eMode::Attacking:
			Log::Message("Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)");
			break;
		case eMode::InTheAir:
			Log::Message("Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)");
			break;
		}
	}

	void cPelkoGame::Clear()
	{
		inputBuffer.ClearPresses();
		pressedHistory.clear();
		outputHistory.clear();
		ResetTeapotPlayback();
		actionTimeLeft = -1.0f;
		Log::Message("Cleared");
	}

	void cPelkoGame::ToggleExpiry()
	{
		doesStatusNeedSending = true;
		isExpiryOn = !isExpiryOn;
		Log::Message("Expiry is now %s", isExpiryOn ? "ON (each press is dropped after its buffer window)" : "OFF");
	}

	void cPelkoGame::ToggleRunMode()
	{
		ResetTeapotPlayback();
		isLiveRunMode = !isLiveRunMode;
		// Expiry follows the run mode here, whatever ToggleExpiry had set before; it can be
		// switched on its own again afterwards.
		isExpiryOn = isLiveRunMode;
		inputBuffer.ClearPresses();
		pressedHistory.clear();
		outputHistory.clear();
		actionTimeLeft = -1.0f;
		doesStatusNeedSending = true;
		ApplyRunModeSign();
		Log::Message("Run mode is now %s", isLiveRunMode
			? "LIVE (each action ends by itself and then one press comes out of the buffer; expiry is on)"
			: "STEP (Enter ends the attack / jump)");
	}

	// Ages the presses before it ends the action, so a press that expires in this step can't be
	// output in the same step.
	void cPelkoGame::StepRules(const float i_stepSeconds)
	{
		if (isExpiryOn)
		{
			unsigned expiredCount = 0;
			std::size_t position = 0;
			while (position < inputBuffer.GetBufferedPressCount())
			{
				sBufferedPress& press = inputBuffer.GetBufferedPresses()[position];
				press.age += i_stepSeconds;
				// A press whose age equals its window is still kept.
				if (press.age > inputBuffer.GetInputDefinition(press.input).bufferWindow)
				{
					// The next press moves into this position, so the position must not advance.
					inputBuffer.RemovePressAt(position);
					++expiredCount;
				}
				else
				{
					++position;
				}
			}
			if (expiredCount > 0)
			{
				Log::Message("%u press(es) expired before they could be used (still buffered: %s)", expiredCount,
					DescribeBufferedPresses());
			}
		}

		if (actionTimeLeft >= 0.0f)
		{
			actionTimeLeft -= i_stepSeconds;
			if (actionTimeLeft >= 0.0f)
			{
				return;
			}
			actionTimeLeft = -1.0f;
			const std::uint8_t output = inputBuffer.TakeHighestPriority({});
			if (output == NoInput)
			{
				Log::Message("The action ended and the buffer is empty, so the player is free");
			}
			else
			{
				OutputPress(output, "the previous action ended");
				// The new action gets its full duration; the time by which the last step overshot
				// isn't taken off. With an empty buffer the time stays at -1.
				actionTimeLeft = ActionDuration(output);
			}
		}
	}

	float cPelkoGame::ActionDuration(const std::uint8_t i_input) const
	{
		if (i_input == heavyAttackInput)
		{
			return 0.7f;
		}
		if (i_input == dodgeInput)
		{
			return 0.45f;
		}
		if (i_input == jumpInput)
		{
			return 0.6f;
		}
		// Light attacks and any other input.
		return 0.35f;
	}

	void cPelkoGame::OutputPress(const std::uint8_t i_input, const char* i_reason)
	{
		outputHistory.push_back(i_input);
		Log::Message("Output: %s (%s)", inputBuffer.GetInputName(i_input), i_reason);
	}

	// Shares its string with DescribeBufferedPresses, so the returned text holds until the next
	// call of either one. A log call can therefore take one such text, and the two histories need
	// two calls.
	const char* cPelkoGame::DescribeInputs(const std::span<const std::uint8_t> i_inputs)
	{
		inputBuffer.DescribeInputs(i_inputs, describedInputs);
		return describedInputs.c_str();
	}

	const char* cPelkoGame::DescribeBufferedPresses()
	{
		inputBuffer.DescribeBufferedPresses(describedInputs);
		return describedInputs.c_str();
	}
}

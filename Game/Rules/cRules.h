#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Game/Rules/ControlKeys.h"
#include "Game/Rules/iPressFateListener.h"
#include "Game/Rules/iRuleLineSink.h"
#include "Game/Rules/iRulesListener.h"
#include "Game/Rules/cInputBuffer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Every line that the rules write, as its format: each is written here once, and the log's filter
// of rule lines (IsRuleLine) is made of them
#define QUELLON_RULE_LINES(X) \
	X(Reloaded, "Reloaded the input table: %s") \
	X(ThrownAway, "%s was pressed before the dodge and was thrown away") \
	X(WaitsForTheAttack, "%s waits for the attack to end (buffered: %s)") \
	X(WaitsForTheLanding, "%s waits for the landing (buffered: %s)") \
	X(AttackEnded, "The attack ended. Buffered: %s") \
	X(Landed, "Landed. Buffered: %s") \
	X(Pressed, "Pressed: %s") \
	X(Outputs, "Output:  %s") \
	X(ModeFree, "Mode: Free. Every press is used right away") \
	X(ModeAttacking, "Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)") \
	X(ModeInTheAir, "Mode: In the air. Nothing cuts in; everything waits until the landing (Enter)") \
	X(Cleared, "Cleared") \
	X(Expiry, "Expiry is now %s") \
	X(RunMode, "Run mode is now %s") \
	X(Expired, "%u press(es) expired before they could be used (still buffered: %s)") \
	X(EndedAndEmpty, "The action ended and the buffer is empty, so the player is free") \
	X(Output, "Output: %s (%s)")

namespace quellon
{
	namespace RuleLineFormats
	{
#define QUELLON_RULE_LINE_FORMAT(i_name, i_format) inline constexpr char i_name[] = i_format;
		QUELLON_RULE_LINES(QUELLON_RULE_LINE_FORMAT)
#undef QUELLON_RULE_LINE_FORMAT

#define QUELLON_RULE_LINE_NAME(i_name, i_format) i_name,
		inline constexpr const char* All[] = { QUELLON_RULE_LINES(QUELLON_RULE_LINE_NAME) };
#undef QUELLON_RULE_LINE_NAME
	}

	// The buffering rules of the demonstration on their own: presses of four combat inputs are used,
	// cut in, wait, are thrown away or expire, depending on the player's mode and the input table.
	// Needs only the table and the log, so a session can be played without a window.
	class cRules
	{
	public:
		enum class eMode : std::uint8_t
		{
			Free = 0,
			Attacking = 1,
			InTheAir = 2,
		};

		// The four combat inputs that the keys press and the rules treat apart, each found in the
		// table by its name, which is its enumerator's
#define QUELLON_ROLES(X) X(LightAttack) X(HeavyAttack) X(Dodge) X(Jump)
		enum class eRole : std::uint8_t
		{
#define QUELLON_ROLE_ENUMERATOR(i_role) i_role,
			QUELLON_ROLES(QUELLON_ROLE_ENUMERATOR)
#undef QUELLON_ROLE_ENUMERATOR
		};
#define QUELLON_ROLE_COUNT(i_role) +1
		static constexpr std::size_t RoleCount = 0 QUELLON_ROLES(QUELLON_ROLE_COUNT);
#undef QUELLON_ROLE_COUNT

		// One simulation step
		static constexpr float StepPeriod = 1.0f / 15.0f;

		// Reads the input table and resolves the four inputs; a failure leaves them NoInput
		cResultCode LoadInputTable(const char* i_path = cInputBuffer::DefaultPath);
		// A table already loaded, put in place as LoadInputTable does
		void SetTable(cInputBuffer&& i_table);
		// Room for the histories and the log's lists, so that presses need no allocation
		void ReserveStorage();

		// The reload of the table while running. A file that the loader refuses leaves the running
		// table as it was (the loader logs why); a good one replaces it.
		cResultCode Reload(const char* i_path = cInputBuffer::DefaultPath);
		// Puts a loaded table in place and starts over as a mode change does: the buffer, both
		// histories and the action time are cleared. Logs one line with the new values.
		void ReplaceTable(cInputBuffer&& i_table);

		// What each control key does
		void Act(eControlKey i_key);

		void Press(std::uint8_t i_input);
		void EndAction();
		void CutAction();
		void SetMode(eMode i_mode);
		void Clear();
		void ToggleExpiry();
		void ToggleRunMode();
		// One simulation step of i_stepSeconds; counted
		void StepRules(float i_stepSeconds);
		float ActionDuration(std::uint8_t i_input) const;
		void OutputPress(std::uint8_t i_input, const char* i_reason);
		// Text for a log message, valid until the next description
		const char* DescribeInputs(std::span<const std::uint8_t> i_inputs);
		const char* DescribeBufferedPresses();

		eMode GetMode() const { return mode; }
		std::span<const std::uint8_t> GetPressedHistory() const { return pressedHistory; }
		std::span<const std::uint8_t> GetOutputHistory() const { return outputHistory; }
		const cInputBuffer& GetInputBuffer() const { return inputBuffer; }
		// The role's input in the table, or NoInput when the table has none of that name
		std::uint8_t GetInput(const eRole i_role) const { return roles[static_cast<std::size_t>(i_role)].input; }
		bool IsExpiryOn() const { return isExpiryOn; }
		bool IsLiveRunMode() const { return isLiveRunMode; }
		float GetActionTimeLeft() const { return actionTimeLeft; }
		// How many simulation steps the rules have taken
		std::uint64_t GetStepCount() const { return stepCount; }

		// Null for none; the listener must outlive the rules or be replaced before it goes
		void SetListener(iRulesListener* i_listener) { listener = i_listener; }
		// Null for none; as for the listener. Each rule line reaches it whole, then goes to the log.
		void SetRuleLineSink(iRuleLineSink* i_sink) { ruleLineSink = i_sink; }
		// Null for none; as for the listener
		void SetPressFateListener(iPressFateListener* i_listener) { pressFateListener = i_listener; }

	private:
		void ResolveInputs();
		void ForgetInputs();
		// i_cause names what emptied the buffer, for the press-fate listener
		void ResetHistories(const char* i_cause);
		// Every waiting press leaves the buffer, cleared by i_cause
		void ClearBufferedPresses(const char* i_cause);
		// Removes the waiting press at i_position, telling the press-fate listener why
		void RemovePress(std::size_t i_position, ePressFate i_fate, const char* i_detail = "");
		// The waiting press that ranks highest among i_filter (any for an empty one) comes out as an
		// output for i_reason; its input, or NoInput when none waits
		std::uint8_t OutputHighestPriority(std::span<const std::uint8_t> i_filter, const char* i_reason);
		void NotifyStatusChanged();
		// One rule line: to the sink as it is, then to the log
		void WriteRuleLine(const char* i_format, ...) __attribute__((format(printf, 2, 3)));

		eMode mode = eMode::Free;
		std::vector<std::uint8_t> pressedHistory;
		std::vector<std::uint8_t> outputHistory;
		cInputBuffer inputBuffer;
		// The lists of inputs that the log messages name, built here so that a press needs no allocation
		std::string describedInputs;
		// The rule line being written, kept so that a press needs no allocation
		std::string ruleLine;
		struct sRole
		{
			const char* name;
			std::uint8_t input = NoInput;
		};
		// Indexed by eRole; found in this order (each missing name is logged)
		std::array<sRole, RoleCount> roles{ {
#define QUELLON_ROLE(i_role) { #i_role },
			QUELLON_ROLES(QUELLON_ROLE)
#undef QUELLON_ROLE
		} };
		bool isExpiryOn = false;
		bool isLiveRunMode = false;
		// Any negative value: no action runs
		float actionTimeLeft = -1.0f;
		std::uint64_t stepCount = 0;
		iRulesListener* listener = nullptr;
		iRuleLineSink* ruleLineSink = nullptr;
		iPressFateListener* pressFateListener = nullptr;
	};
}

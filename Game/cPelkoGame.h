#pragma once

#include "Engine/Application/iApplication.h"
#include "Engine/Foundation/ResultCodes.h"
#include "Game/cInputBuffer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quellon
{
	// The input-buffering demonstration: presses of four combat inputs are used, cut in, wait, are
	// thrown away or expire, depending on the player's mode and the input table
	class cPelkoGame : public Application::iApplication
	{
	public:
		enum class eMode : std::uint8_t
		{
			Free = 0,
			Attacking = 1,
			InTheAir = 2,
		};

		static constexpr std::uint16_t IconResource = 101;
		// What the application loop passes as the simulation step
		static constexpr float StepPeriod = 1.0f / 15.0f;

		~cPelkoGame() override = default;

		// Window answers
		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override;
		const char* GetWindowTitle() const override;
		const char* GetWindowClassName() const override;
		const std::uint16_t* GetLargeIconResource() const override;
		const std::uint16_t* GetSmallIconResource() const override;

		// Application loop thread: keys and status line, then the simulation steps
		void UpdateFromInput() override;
		void UpdateSimulationFromTime(float i_elapsedSecondCount_sinceLastUpdate) override;

		// Main thread, before the loop starts and after it ended
		cResultCode Initialize() override;
		cResultCode CleanUp() override;

		// Reads the input table and resolves the game's four inputs; a failure leaves them NoInput
		cResultCode LoadInputTable(const char* i_path = cInputBuffer::DefaultPath);

		// The buffering rules (application loop thread)
		void Press(std::uint8_t i_input);
		void EndAction();
		void CutAction();
		void SetMode(eMode i_mode);
		void Clear();
		void ToggleExpiry();
		void ToggleRunMode();
		void StepRules(float i_stepSeconds);
		float ActionDuration(std::uint8_t i_input) const;
		void OutputPress(std::uint8_t i_input, const char* i_reason);

		// Read access to the rule state
		eMode GetMode() const { return mode; }
		std::span<const std::uint8_t> GetPressedHistory() const { return pressedHistory; }
		std::span<const std::uint8_t> GetOutputHistory() const { return outputHistory; }
		const cInputBuffer& GetInputBuffer() const { return inputBuffer; }
		std::uint8_t GetLightAttackInput() const { return lightAttackInput; }
		std::uint8_t GetHeavyAttackInput() const { return heavyAttackInput; }
		std::uint8_t GetDodgeInput() const { return dodgeInput; }
		std::uint8_t GetJumpInput() const { return jumpInput; }
		bool IsExpiryOn() const { return isExpiryOn; }
		bool IsLiveRunMode() const { return isLiveRunMode; }
		float GetActionTimeLeft() const { return actionTimeLeft; }
		// The last status line built, and whether it still has to reach the title bar
		const char* GetStatusText() const { return statusText; }
		bool DoesStatusNeedSending() const { return doesStatusNeedSending; }

		static const char* GetModeDisplayText(eMode i_mode);
		static const char* GetEnterText(eMode i_mode);

	private:
		void BuildStatusText();
		void SendStatusText();
		// An edge: down now and not at the previous poll. Every poll overwrites the previous state.
		bool IsKeyPressed(std::int32_t i_virtualKey);

		// The scene fills these in; until then the board has nothing to reset or show
		void ResetTeapotPlayback();
		void ApplyRunModeSign();
		void UpdateBoard();

		// (The scene's camera, board objects, teapot, meshes and effects go here)

		// Rule state
		eMode mode = eMode::Free;
		std::vector<std::uint8_t> pressedHistory;
		std::vector<std::uint8_t> outputHistory;
		cInputBuffer inputBuffer;
		std::uint8_t lightAttackInput = NoInput;
		std::uint8_t heavyAttackInput = NoInput;
		std::uint8_t dodgeInput = NoInput;
		std::uint8_t jumpInput = NoInput;
		bool isExpiryOn = false;
		bool isLiveRunMode = false;
		// Any negative value: no action runs
		float actionTimeLeft = -1.0f;

		// Controls and status line
		bool wasKeyDown[256] = {};
		char statusText[256] = {};
		bool doesStatusNeedSending = true;

		// (The scene's run-mode sign and its two meshes go here)
	};
}

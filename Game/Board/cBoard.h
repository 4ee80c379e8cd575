#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Game/Board/BoardMeshes.h"
#include "Game/Board/sRenderObject.h"

#include <cstdint>

namespace quellon
{
	class cRules;

	namespace Graphics
	{
		class cEffect;
		class cMesh;
	}

	// The board that shows the rule state (mode buttons, the pressed and output rows, the buffer's
	// slots) and the teapot that acts out the outputs one after another. It reads the rules and never
	// changes them.
	class cBoard
	{
	public:
		static constexpr std::uint32_t ModeCount = 3;
		static constexpr std::uint32_t RowLength = 6;
		static constexpr std::uint32_t SlotCount = 8;
		// The rows' labels and the legend
		static constexpr std::uint32_t LabelCount = 4;

		explicit cBoard(const cRules& i_rules) : rules(i_rules) {}
		cBoard(const cBoard&) = delete;
		cBoard& operator=(const cBoard&) = delete;

		// Main thread. Only an effect that fails to load fails; a mesh that fails is logged and its
		// objects stay undrawn for the whole run.
		cResultCode Initialize();
		// Gives back every reference; safe after a failed or no Initialize
		void CleanUp();

		// Application loop thread: the rule state as the keys left it
		void Refresh();
		// After a reset of the rules: the teapot stops at once, and plays the new history from its start
		void StopTeapot();
		// The run-mode sign shows the rules' run mode
		void ShowRunMode();
		// Appends the board's draw calls; the teapot moves by this point of the running clock
		void Submit(float i_elapsedSecondCount_systemTime);

		// The mesh of the table; null when it failed or before Initialize
		Graphics::cMesh* GetMesh(eBoardMesh i_mesh) const { return meshes[static_cast<std::uint8_t>(i_mesh)]; }
		// The mesh that the board shows for a press of the input
		Graphics::cMesh* GetPressMesh(std::uint8_t i_input) const;

		const sRenderObject& GetModeButton(const std::uint32_t i_mode) const { return modeButtons[i_mode]; }
		const sRenderObject& GetModeIcon(const std::uint32_t i_mode) const { return modeIcons[i_mode]; }
		const sRenderObject& GetPressedRowEntry(const std::uint32_t i_index) const { return pressedRow[i_index]; }
		const sRenderObject& GetOutputRowEntry(const std::uint32_t i_index) const { return outputRow[i_index]; }
		const sRenderObject& GetSlotFrame(const std::uint32_t i_slot) const { return slotFrames[i_slot]; }
		const sRenderObject& GetSlotIcon(const std::uint32_t i_slot) const { return slotIcons[i_slot]; }
		const sRenderObject& GetPriorityMarker() const { return priorityMarker; }
		const sRenderObject& GetTeapot() const { return teapot; }
		const sRenderObject& GetPlayMarker() const { return playMarker; }
		const sRenderObject& GetRunModeSign() const { return runModeSign; }
		// How many objects of each row are drawn
		std::uint32_t GetShownPressedCount() const { return shownPressedCount; }
		std::uint32_t GetShownOutputCount() const { return shownOutputCount; }
		std::uint32_t GetShownSlotCount() const { return shownSlotCount; }
		std::uint32_t GetShownWaitingPressCount() const { return shownWaitingPressCount; }
		bool IsPriorityMarkerShown() const { return isPriorityMarkerShown; }
		bool IsPlayMarkerShown() const { return isPlayMarkerShown; }
		bool IsTeapotPlaying() const { return isTeapotPlaying; }
		std::uint32_t GetTeapotPlayPosition() const { return teapotPlayPosition; }
		std::uint32_t GetTeapotCurrentOutput() const { return teapotCurrentOutput; }

	private:
		// Inside Submit: the next output once the current one is over, and where the teapot is now
		void UpdateTeapot();

		const cRules& rules;

		// The board's own references, held from Initialize to CleanUp; null for a mesh that failed
		Graphics::cMesh* meshes[BoardMeshCount] = {};
		Graphics::cEffect* animatedColorEffect = nullptr;
		Graphics::cEffect* standardEffect = nullptr;

		sRenderObject modeButtons[ModeCount];
		sRenderObject modeIcons[ModeCount];
		// They never move
		sRenderObject labels[LabelCount];
		sRenderObject runModeSign;
		sRenderObject pressedRow[RowLength];
		sRenderObject outputRow[RowLength];
		sRenderObject slotFrames[SlotCount];
		sRenderObject slotIcons[SlotCount];
		sRenderObject priorityMarker;
		std::uint32_t shownPressedCount = 0;
		std::uint32_t shownOutputCount = 0;
		std::uint32_t shownSlotCount = 0;
		std::uint32_t shownWaitingPressCount = 0;
		bool isPriorityMarkerShown = false;

		sRenderObject teapot;
		sRenderObject playMarker;
		// Index in the output history of the next output to play
		std::uint32_t teapotPlayPosition = 0;
		// Index in the output history of the output being played
		std::uint32_t teapotCurrentOutput = 0;
		bool isTeapotPlaying = false;
		bool isPlayMarkerShown = false;
		// Seconds on the clock that Submit is given
		float teapotStartTime = 0.0f;
		float teapotClock = 0.0f;
	};
}

#pragma once

#include "Engine/Application/iApplication.h"
#include "Engine/Foundation/ResultCodes.h"
#include "Game/ProgramOptions.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionPlayer.h"
#include "Game/Rules/cSessionRecorder.h"
#include "Game/cInputBuffer.h"
#include "Game/sCamera.h"
#include "Game/sRenderObject.h"

#include <cstdint>

namespace quellon
{
	// The input-buffering demonstration: presses of four combat inputs are used, cut in, wait, are
	// thrown away or expire, depending on the player's mode and the input table
	class cPelkoGame : public Application::iApplication, private iRulesListener
	{
	public:
		cPelkoGame() { rules.SetListener(this); }
		cPelkoGame(const cPelkoGame&) = delete;
		cPelkoGame& operator=(const cPelkoGame&) = delete;

		using eMode = cRules::eMode;

		static constexpr std::uint16_t IconResource = 101;

		~cPelkoGame() override = default;

		// Before the start: the program's command line, read in Initialize (a bad one fails the start)
		void SetCommandLine(const char* i_commandLine) { commandLine = i_commandLine ? i_commandLine : ""; }

		// Window answers
		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override;
		const char* GetWindowTitle() const override;
		const char* GetWindowClassName() const override;
		const std::uint16_t* GetLargeIconResource() const override;
		const std::uint16_t* GetSmallIconResource() const override;

		// Application loop thread: keys and status line, then the simulation steps, then the frame
		void UpdateFromInput() override;
		void UpdateSimulationFromTime(float i_elapsedSecondCount_sinceLastUpdate) override;
		void SubmitRenderData(float i_elapsedSecondCount_systemTime, float i_elapsedSecondCount_sinceLastSimulationUpdate) override;

		// Main thread, before the loop starts and after it ended
		cResultCode Initialize() override;
		cResultCode CleanUp() override;

		// Reads the input table and resolves the game's four inputs; a failure leaves them NoInput
		cResultCode LoadInputTable(const char* i_path = cInputBuffer::DefaultPath) { return rules.LoadInputTable(i_path); }

		// The buffering rules, which the controls drive and the board shows (application loop thread)
		cRules& GetRules() { return rules; }
		const cRules& GetRules() const { return rules; }

		// The last status line built, and whether it still has to reach the title bar
		const char* GetStatusText() const { return statusText; }
		bool DoesStatusNeedSending() const { return doesStatusNeedSending; }

		static const char* GetModeDisplayText(eMode i_mode);
		static const char* GetEnterText(eMode i_mode);

		// The board's rows
		static constexpr std::uint32_t ModeCount = 3;
		static constexpr std::uint32_t RowLength = 6;
		static constexpr std::uint32_t SlotCount = 8;

		// Read access to the scene
		const sCamera& GetCamera() const { return camera; }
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
		std::uint32_t GetShownPressedCount() const { return shownPressedCount; }
		std::uint32_t GetShownOutputCount() const { return shownOutputCount; }
		std::uint32_t GetShownSlotCount() const { return shownSlotCount; }
		std::uint32_t GetShownWaitingPressCount() const { return shownWaitingPressCount; }
		bool IsPriorityMarkerShown() const { return isPriorityMarkerShown; }
		bool IsPlayMarkerShown() const { return isPlayMarkerShown; }
		bool IsTeapotPlaying() const { return isTeapotPlaying; }
		std::uint32_t GetTeapotPlayPosition() const { return teapotPlayPosition; }
		std::uint32_t GetTeapotCurrentOutput() const { return teapotCurrentOutput; }
		// The mesh that the board shows for a press of the input
		Graphics::cMesh* GetPressMesh(std::uint8_t i_input) const;

	protected:
		// The end of every UpdateFromInput: the board shows the rule state as the keys left it
		void UpdateBoard();

		// The session of the command line's options (main thread: start and end; loop thread: the rest)
		cResultCode StartSession(bool i_isTableLoaded);
		void EndSession();
		// The replay's events of the current step count; after the last step, the end of the program
		void PlayDueEvents();
		sProgramOptions options;

	private:
		void BuildStatusText();
		void SendStatusText();
		// An edge: down now and not at the previous poll. Every poll overwrites the previous state.
		bool IsKeyPressed(std::int32_t i_virtualKey);

		// A key of the controls acts on the rules, and is recorded when a recording runs
		void ActOnKey(eControlKey i_key);
		// F5: the table file again; a reload that the loader accepted is recorded
		void ReloadInputTable();

		// The scene's share of what the rules do
		void OnHistoriesCleared() override;
		void OnStatusChanged() override;
		void OnRunModeChanged() override;
		void ResetTeapotPlayback();
		void ApplyRunModeSign();

		// The scene (main thread): effects, meshes, camera and board, and their release
		cResultCode InitializeScene();
		void CleanUpScene();
		// A mesh that fails is logged and left out (null)
		void LoadMesh(Graphics::cMesh*& o_mesh, const char* i_path);
		// Application loop thread, inside SubmitRenderData
		void UpdateTeapot();

		// Scene
		sCamera camera;
		sRenderObject modeButtons[ModeCount];
		sRenderObject modeIcons[ModeCount];
		sRenderObject inputRowLabel;
		sRenderObject outputRowLabel;
		sRenderObject bufferRowLabel;
		sRenderObject legend;
		sRenderObject pressedRow[RowLength];
		sRenderObject outputRow[RowLength];
		sRenderObject slotFrames[SlotCount];
		sRenderObject slotIcons[SlotCount];
		sRenderObject priorityMarker;
		// How many objects of each row are drawn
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
		// Seconds on the clock that SubmitRenderData is given
		float teapotStartTime = 0.0f;
		float teapotClock = 0.0f;
		// The game's own references, held from Initialize to CleanUp; null for a mesh that failed
		Graphics::cMesh* slotLightMesh = nullptr;
		Graphics::cMesh* slotHeavyMesh = nullptr;
		Graphics::cMesh* slotDodgeMesh = nullptr;
		Graphics::cMesh* slotJumpMesh = nullptr;
		Graphics::cMesh* slotFrameMesh = nullptr;
		Graphics::cMesh* markerMesh = nullptr;
		Graphics::cMesh* buttonOffMesh = nullptr;
		Graphics::cMesh* buttonOnMesh = nullptr;
		Graphics::cMesh* iconFreeMesh = nullptr;
		Graphics::cMesh* iconAttackMesh = nullptr;
		Graphics::cMesh* iconAirMesh = nullptr;
		Graphics::cMesh* rowInputMesh = nullptr;
		Graphics::cMesh* rowOutputMesh = nullptr;
		Graphics::cMesh* rowBufferMesh = nullptr;
		Graphics::cMesh* legendMesh = nullptr;
		Graphics::cMesh* teapotMesh = nullptr;
		Graphics::cEffect* animatedColorEffect = nullptr;
		Graphics::cEffect* standardEffect = nullptr;

		cRules rules;

		// The command line and what it asks for
		std::string commandLine;
		// The session being recorded, or the one played instead of the keyboard
		cSessionRecorder recorder;
		sSession session;
		cSessionPlayer player{ session };
		bool isReplaying = false;
		bool isReplayOver = false;
		// Loop iterations of the replay, for its last line
		std::uint64_t replayFrameCount = 0;

		// Controls and status line
		bool wasKeyDown[256] = {};
		// Room for a replay's file name before the status itself; a longer name is cut short
		char statusText[512] = {};
		bool doesStatusNeedSending = true;

		// The scene's run-mode sign and the game's own references to its two meshes
		sRenderObject runModeSign;
		Graphics::cMesh* modeStepMesh = nullptr;
		Graphics::cMesh* modeLiveMesh = nullptr;
	};
}

#pragma once

#include "Engine/Application/iApplication.h"
#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Platform/InputTransitions.h"
#include "Game/Board/cBoard.h"
#include "Game/ProgramOptions.h"
#include "Game/Rules/cRules.h"
#include "Game/Rules/cSessionPlayer.h"
#include "Game/Rules/cSessionRecorder.h"
#include "Game/Rules/cInputBuffer.h"
#include "Game/sCamera.h"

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
		// The recording gets its final steps line, as at the clean-up that won't come
		void FinishBeforeTheSessionEnds() override { EndSession(); }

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

		// What the scene shows of the rules
		const cBoard& GetBoard() const { return board; }

	protected:
		// The session of the command line's options (main thread: start and end; loop thread: the rest)
		cResultCode StartSession(bool i_isTableLoaded);
		void EndSession();
		// The replay's events of the current step count, at most a share of them per call; after the
		// last step, the end of the program
		void PlayDueEvents();
		static constexpr std::size_t MostReplayEventsPerCall = 64;
		static constexpr std::uint64_t ReplayMillisecondsPerCall = 5;
		sProgramOptions options;

	private:
		void BuildStatusText();
		// What the status line shows after a key of its own ("on" for expiry), or null for nothing
		const char* GetKeyStateText(eControlKey i_key) const;
		void SendStatusText();
		// The key of the controls that a virtual key stands for, or null
		static const eControlKey* FindControlKey(std::int32_t i_virtualKey);

		// A key of the controls acts on the rules, and is recorded when a recording runs
		void ActOnKey(eControlKey i_key);
		// F5: the table file again; a reload that the loader accepted is recorded
		void ReloadInputTable();
		// A key going down, or a pad's button as a key bound to it
		void ActOnKeyGoingDown(std::int32_t i_virtualKey, bool& io_hasExited);

		// What the board and the status line follow of the rules
		void OnHistoriesCleared() override;
		void OnStatusChanged() override;
		void OnRunModeChanged() override;

		sCamera camera;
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
		// One poll's batch of the queue of transitions, here so that a poll allocates nothing
		Platform::sInputTransition transitions[256] = {};
		// The replay's file name as the status line shows it: shortened in the middle when long, so
		// the status after it always fits
		std::string shownReplayPath;
		char statusText[512] = {};
		bool doesStatusNeedSending = true;

	protected:
		// Refreshed at the end of every UpdateFromInput, as the keys left the rules
		cBoard board{ rules };
	};
}

// The scene: the board that shows the rule state, the teapot that acts out the outputs, and the
// frame that the game submits

#include "Game/cPelkoGame.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quellon
{
	namespace
	{
		constexpr float Pi = std::numbers::pi_v<float>;

		// The board's layout, in world units
		constexpr float ModeRowY = 3.55f;
		// Farther from the camera, which sits at z = 10, than the mode icons at z = 0, so that
		// each icon stands in front of its button.
		constexpr float ModeButtonZ = -0.3f;
		constexpr float LabelX = -3.35f;
		constexpr float PressedRowY = 2.2f;
		constexpr float BufferRowY = 0.9f;
		constexpr float OutputRowY = -0.4f;
		constexpr float SlotFrameZ = -0.4f;
		// A waiting press sinks this far as its window runs out
		constexpr float SlotSinkDepth = 0.4f;
		// Both marker heights are 0.42 above the row they point into: 0.9 + 0.42 for the buffer,
		// -0.4 + 0.42 for the outputs. Moving a row means moving its marker too.
		constexpr float PriorityMarkerY = 1.32f;
		constexpr float PlayMarkerY = 0.02f;
		constexpr Math::sVector3 TeapotRestPosition{ 2.95f, 0.6f, 0.0f };

		// Modes 0, 1 and 2 land at x = -2.55, -0.65 and 1.25.
		constexpr float ModeX(const std::uint32_t i_mode)
		{
			return 1.9f * static_cast<float>(i_mode) - 2.55f;
		}
		// Shared by the pressed, buffer and output rows and both markers, so that columns line up:
		// index 0 is at -2.2 and each next one is a unit to the right.
		constexpr float RowX(const std::uint32_t i_index)
		{
			return static_cast<float>(i_index) - 2.2f;
		}

		// In double, from a float argument, used as a float
		float Sine(const float i_radians)
		{
			return static_cast<float>(std::sin(static_cast<double>(i_radians)));
		}

		// Gives up the scene's reference and nulls the caller's pointer, so a second call on the
		// same pointer does nothing. ClearMesh works the same way.
		void ClearEffect(Graphics::cEffect*& io_effect)
		{
			if (io_effect)
			{
				io_effect->Release();
				io_effect = nullptr;
			}
		}
		void ClearMesh(Graphics::cMesh*& io_mesh)
		{
			if (io_mesh)
			{
				io_mesh->Release();
				io_mesh = nullptr;
			}
		}
	}

	// The two effects are required, and a failure of either ends the set-up at once. Meshes are
	// optional: LoadMesh logs a failure and the set-up goes on without that mesh.
	cResultCode cPelkoGame::InitializeScene()
	{
		if (const auto result = Graphics::cEffect::Load("data/Shaders/Fragment/animatedColor.shader", animatedColorEffect); result.IsFailure())
		{
			return result;
		}
		if (const auto result = Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", standardEffect); result.IsFailure())
		{
			return result;
		}

		LoadMesh(slotLightMesh, "data/Meshes/slot_light.mesh");
		LoadMesh(slotHeavyMesh, "data/Meshes/slot_heavy.mesh");
		LoadMesh(slotDodgeMesh, "data/Meshes/slot_dodge.mesh");
		LoadMesh(slotJumpMesh, "data/Meshes/slot_jump.mesh");
		LoadMesh(slotFrameMesh, "data/Meshes/slot_frame.mesh");
		LoadMesh(markerMesh, "data/Meshes/marker.mesh");
		LoadMesh(buttonOffMesh, "data/Meshes/button_off.mesh");
		LoadMesh(buttonOnMesh, "data/Meshes/button_on.mesh");
		LoadMesh(iconFreeMesh, "data/Meshes/icon_free.mesh");
		LoadMesh(iconAttackMesh, "data/Meshes/icon_attack.mesh");
		LoadMesh(iconAirMesh, "data/Meshes/icon_air.mesh");
		LoadMesh(rowInputMesh, "data/Meshes/row_input.mesh");
		LoadMesh(rowOutputMesh, "data/Meshes/row_output.mesh");
		LoadMesh(rowBufferMesh, "data/Meshes/row_buffer.mesh");
		LoadMesh(legendMesh, "data/Meshes/legend.mesh");
		LoadMesh(modeStepMesh, "data/Meshes/mode_step.mesh");
		LoadMesh(modeLiveMesh, "data/Meshes/mode_live.mesh");
		LoadMesh(teapotMesh, "data/Meshes/teapot.mesh");

		camera.body.position = Math::sVector3{ 0.2f, 1.0f, 10.0f };

		// An object whose mesh failed gets no effect either, so it stays undrawn for the whole run
		Graphics::cMesh* const modeIconMeshes[ModeCount] = { iconFreeMesh, iconAttackMesh, iconAirMesh };
		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			static_cast<void>(modeButtons[i].Initialize(buttonOffMesh, standardEffect, { ModeX(i), ModeRowY, ModeButtonZ }));
			static_cast<void>(modeIcons[i].Initialize(modeIconMeshes[i], standardEffect, { ModeX(i), ModeRowY, 0.0f }));
		}
		static_cast<void>(inputRowLabel.Initialize(rowInputMesh, standardEffect, { LabelX, PressedRowY, 0.0f }));
		static_cast<void>(bufferRowLabel.Initialize(rowBufferMesh, standardEffect, { LabelX, BufferRowY, 0.0f }));
		static_cast<void>(outputRowLabel.Initialize(rowOutputMesh, standardEffect, { LabelX, OutputRowY, 0.0f }));
		static_cast<void>(legend.Initialize(legendMesh, standardEffect, { 2.6f, 4.15f, 0.0f }));
		// Starts as the step sign, which matches the rules' initial run mode; ApplyRunModeSign
		// swaps the mesh later.
		static_cast<void>(runModeSign.Initialize(modeStepMesh, standardEffect, { -3.6f, 4.2f, 0.0f }));
		// The light-attack mesh and the zero position are only starting values for the rows and
		// slots. UpdateBoard gives an entry its real mesh and position before counting it as
		// shown.
		for (std::uint32_t k = 0; k < RowLength; ++k)
		{
			static_cast<void>(pressedRow[k].Initialize(slotLightMesh, standardEffect, {}));
			static_cast<void>(outputRow[k].Initialize(slotLightMesh, standardEffect, {}));
		}
		for (std::uint32_t j = 0; j < SlotCount; ++j)
		{
			static_cast<void>(slotFrames[j].Initialize(slotFrameMesh, standardEffect, {}));
			static_cast<void>(slotIcons[j].Initialize(slotLightMesh, standardEffect, {}));
		}
		// Uses the same mesh as the play marker but the animated effect, which sets the two
		// markers apart.
		static_cast<void>(priorityMarker.Initialize(markerMesh, animatedColorEffect, {}));
		static_cast<void>(teapot.Initialize(teapotMesh, standardEffect, TeapotRestPosition));
		static_cast<void>(playMarker.Initialize(markerMesh, standardEffect, {}));
		return ResultCodes::Success;
	}

	// The render objects are cleaned up first, then the scene drops its own references to the
	// meshes and effects that they were initialized with.
	void cPelkoGame::CleanUpScene()
	{
		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			modeButtons[i].CleanUp();
			modeIcons[i].CleanUp();
		}
		inputRowLabel.CleanUp();
		outputRowLabel.CleanUp();
		bufferRowLabel.CleanUp();
		legend.CleanUp();
		for (std::uint32_t k = 0; k < RowLength; ++k)
		{
			pressedRow[k].CleanUp();
			outputRow[k].CleanUp();
		}
		for (std::uint32_t j = 0; j < SlotCount; ++j)
		{
			slotFrames[j].CleanUp();
			slotIcons[j].CleanUp();
		}
		priorityMarker.CleanUp();
		teapot.CleanUp();
		playMarker.CleanUp();
		runModeSign.CleanUp();

		// The list holds the addresses of the members, so ClearMesh nulls the members themselves
		// and not copies. A mesh added to InitializeScene must be added here as well, or its
		// reference is never released.
		for (Graphics::cMesh** const mesh : { &slotLightMesh, &slotHeavyMesh, &slotDodgeMesh, &slotJumpMesh, &slotFrameMesh, &markerMesh,
				 &buttonOffMesh, &buttonOnMesh, &iconFreeMesh, &iconAttackMesh, &iconAirMesh, &rowInputMesh, &rowOutputMesh, &rowBufferMesh,
				 &legendMesh, &teapotMesh, &modeStepMesh, &modeLiveMesh })
		{
			ClearMesh(*mesh);
		}
		ClearEffect(animatedColorEffect);
		ClearEffect(standardEffect);
	}

	// On failure the pointer is set to null whatever the loader left in it, so that CleanUpScene
	// can pass over it.
	void cPelkoGame::LoadMesh(Graphics::cMesh*& o_mesh, const char* const i_path)
	{
		if (Graphics::cMesh::Load(i_path, o_mesh).IsFailure())
		{
			Log::Error("The mesh %s couldn't be loaded, so it won't be drawn", i_path);
			o_mesh = nullptr;
		}
	}

	// Light attack is the fallback and not a test of its own, so an input of the table other than
	// the four resolved ones is also drawn with the light mesh.
	Graphics::cMesh* cPelkoGame::GetPressMesh(const std::uint8_t i_input) const
	{
		if (i_input == rules.GetDodgeInput())
		{
			return slotDodgeMesh;
		}
		if (i_input == rules.GetHeavyAttackInput())
		{
			return slotHeavyMesh;
		}
		if (i_input == rules.GetJumpInput())
		{
			return slotJumpMesh;
		}
		return slotLightMesh;
	}

	// The play position is an index into the output history, so it has to go back to 0 whenever
	// that history is emptied; otherwise the first new outputs would be skipped.
	void cPelkoGame::ResetTeapotPlayback()
	{
		teapotPlayPosition = 0;
		isTeapotPlaying = false;
	}

	void cPelkoGame::OnHistoriesCleared()
	{
		ResetTeapotPlayback();
	}

	void cPelkoGame::OnRunModeChanged()
	{
		ApplyRunModeSign();
	}

	// Picks the sign from the current state instead of flipping it, so an extra call does no harm.
	void cPelkoGame::ApplyRunModeSign()
	{
		runModeSign.SetMesh(rules.IsLiveRunMode() ? modeLiveMesh : modeStepMesh);
	}

	// Turns the rule state into meshes, positions and shown counts without changing the rules.
	// SubmitRenderData draws only as many entries as these counts say, so entries beyond them may
	// keep old values.
	void cPelkoGame::UpdateBoard()
	{
		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			// The mode's numeric value is the button's index, so the order of the buttons and
			// icons must follow eMode.
			modeButtons[i].SetMesh(i == static_cast<std::uint32_t>(rules.GetMode()) ? buttonOnMesh : buttonOffMesh);
		}

		// The latest entries of a history, oldest of them on the left
		const auto showLatest = [this](const std::span<const std::uint8_t> i_history, sRenderObject* io_row, const float i_y) {
			const auto shownCount = static_cast<std::uint32_t>(std::min<std::size_t>(RowLength, i_history.size()));
			// If a row held 8 entries, a history of 12 would start at index 4; a history shorter
			// than the row starts at 0 and leaves the right end empty.
			const std::size_t first = i_history.size() - shownCount;
			for (std::uint32_t k = 0; k < shownCount; ++k)
			{
				io_row[k].SetMesh(GetPressMesh(i_history[first + k]));
				io_row[k].body.position = Math::sVector3{ RowX(k), i_y, 0.0f };
			}
			return shownCount;
		};
		shownPressedCount = showLatest(rules.GetPressedHistory(), pressedRow, PressedRowY);
		shownOutputCount = showLatest(rules.GetOutputHistory(), outputRow, OutputRowY);

		const auto waitingPresses = rules.GetInputBuffer().GetBufferedPresses();
		// The table sets the capacity, but there are only SlotCount objects to show it with, so a
		// larger buffer is shown in part.
		shownSlotCount = std::min<std::uint32_t>(rules.GetInputBuffer().GetBufferCapacity(), SlotCount);
		shownWaitingPressCount = static_cast<std::uint32_t>(std::min<std::size_t>(shownSlotCount, waitingPresses.size()));

		// The empty filter lets any input compete, and a negative result means that nothing waits.
		// The result is a position in the whole buffer, which may lie beyond the slots shown.
		const std::int32_t nextPosition = rules.GetInputBuffer().FindHighestPriority({});
		const std::uint8_t nextInput = nextPosition >= 0 ? waitingPresses[static_cast<std::size_t>(nextPosition)].input : NoInput;
		isPriorityMarkerShown = false;

		for (std::uint32_t j = 0; j < shownSlotCount; ++j)
		{
			slotFrames[j].body.position = Math::sVector3{ RowX(j), BufferRowY, SlotFrameZ };
			if (j >= shownWaitingPressCount)
			{
				continue;
			}
			const sBufferedPress& press = waitingPresses[j];
			// Stays 0, an icon at full height, while expiry is off or the input's window isn't
			// positive. The input is checked against the table's count before its definition is
			// read.
			float fill = 0.0f;
			if (rules.IsExpiryOn() && press.input < rules.GetInputBuffer().GetInputCount())
			{
				const float window = rules.GetInputBuffer().GetInputDefinition(press.input).bufferWindow;
				if (window > 0.0f)
				{
					// A press aged 0.3 s with a window of 0.6 s gives 0.5, so its icon sinks by
					// 0.2, from y = 0.9 to 0.7. The cap at 1 keeps it within SlotSinkDepth.
					fill = std::min(press.age / window, 1.0f);
				}
			}
			slotIcons[j].SetMesh(GetPressMesh(press.input));
			slotIcons[j].body.position = Math::sVector3{ RowX(j), BufferRowY - SlotSinkDepth * fill, 0.0f };
			// Compares inputs, not positions, so with duplicates waiting the marker goes to the
			// first shown press of that input and to no other.
			if (press.input == nextInput && !isPriorityMarkerShown)
			{
				isPriorityMarkerShown = true;
				priorityMarker.body.position = Math::sVector3{ RowX(j), PriorityMarkerY, 0.0f };
			}
		}
	}

	// Plays the output history one action at a time, in order. teapotPlayPosition is the next
	// output to start and teapotCurrentOutput the one in progress. Outputs that arrive during an
	// action wait their turn, so the teapot can run behind the rules.
	void cPelkoGame::UpdateTeapot()
	{
		// The histories only shrink through the resets, which stop the playback; this keeps a stale
		// index from ever being read
		if (isTeapotPlaying && teapotCurrentOutput >= rules.GetOutputHistory().size())
		{
			isTeapotPlaying = false;
		}
		// The end is tested before the start below, so the next output begins in the same frame in
		// which the last one finishes, with no frame at rest between them.
		if (isTeapotPlaying && teapotClock - teapotStartTime >= rules.ActionDuration(rules.GetOutputHistory()[teapotCurrentOutput]))
		{
			isTeapotPlaying = false;
		}
		if (!isTeapotPlaying && teapotPlayPosition < rules.GetOutputHistory().size())
		{
			teapotCurrentOutput = teapotPlayPosition;
			++teapotPlayPosition;
			teapotStartTime = teapotClock;
			isTeapotPlaying = true;
			Log::Message("Teapot plays: %s", rules.GetInputBuffer().GetInputName(rules.GetOutputHistory()[teapotCurrentOutput]));
		}

		isPlayMarkerShown = false;
		float dx = 0.0f;
		float dy = 0.0f;
		if (isTeapotPlaying)
		{
			const std::uint8_t output = rules.GetOutputHistory()[teapotCurrentOutput];
			const float duration = rules.ActionDuration(output);
			// Progress through the action from 0 to 1. The half sine made from it is 0 at both
			// ends and 1 in the middle, so a move starts and finishes at the rest position.
			const float t = std::min((teapotClock - teapotStartTime) / duration, 1.0f);
			const float s = Sine(t * Pi);
			// The heavy attack has two arcs that meet at 0 when t = 0.35: it is farthest back,
			// -0.25, at t = 0.175 and farthest forward, 0.45, at t = 0.675.
			if (output == rules.GetHeavyAttackInput())
			{
				// A wind-up, then a thrust
				dx = t < 0.35f ? -0.25f * Sine(t * Pi / 0.35f) : 0.45f * Sine((t - 0.35f) * Pi / 0.65f);
			}
			else if (output == rules.GetDodgeInput())
			{
				dx = -0.45f * s;
			}
			else if (output == rules.GetJumpInput())
			{
				dy = 0.7f * s;
			}
			else
			{
				dx = 0.3f * s;
			}

			const auto historyLength = static_cast<std::uint32_t>(rules.GetOutputHistory().size());
			// The difference is the index of the leftmost output shown. With 12 outputs and 8
			// shown it is 4, so output 6 is marked in column 2, at x = -0.2. An output that has
			// already left the row gets no marker.
			if (teapotCurrentOutput >= historyLength - shownOutputCount)
			{
				isPlayMarkerShown = true;
				playMarker.body.position = Math::sVector3{ RowX(teapotCurrentOutput - (historyLength - shownOutputCount)), PlayMarkerY, 0.0f };
			}
		}
		// Computed from the rest position each time, so offsets don't add up over frames and an
		// idle teapot is exactly at rest.
		teapot.body.position = Math::sVector3{ TeapotRestPosition.x + dx, TeapotRestPosition.y + dy, 0.0f };
	}

	void cPelkoGame::SubmitRenderData(const float i_elapsedSecondCount_systemTime, const float i_elapsedSecondCount_sinceLastSimulationUpdate)
	{
		Graphics::SetClearColor(0.08f, 0.1f, 0.16f);

		// A window with no width or height would give a zero ratio or a division by zero, so a
		// square view is used instead.
		const float aspectRatio = (windowResolutionWidth == 0 || windowResolutionHeight == 0)
			? 1.0f
			: static_cast<float>(windowResolutionWidth) / static_cast<float>(windowResolutionHeight);
		Graphics::SetCamera(camera.GetWorldToCamera(i_elapsedSecondCount_sinceLastSimulationUpdate), camera.GetCameraToProjected(aspectRatio));

		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			modeButtons[i].Submit(0.0f);
			modeIcons[i].Submit(0.0f);
		}
		inputRowLabel.Submit(0.0f);
		bufferRowLabel.Submit(0.0f);
		outputRowLabel.Submit(0.0f);
		legend.Submit(0.0f);
		runModeSign.Submit(0.0f);
		for (std::uint32_t k = 0; k < shownPressedCount; ++k)
		{
			pressedRow[k].Submit(0.0f);
		}
		for (std::uint32_t k = 0; k < shownOutputCount; ++k)
		{
			outputRow[k].Submit(0.0f);
		}
		// Frames are drawn for empty slots too, which shows the capacity; icons only for the
		// presses that wait.
		for (std::uint32_t j = 0; j < shownSlotCount; ++j)
		{
			slotFrames[j].Submit(0.0f);
		}
		for (std::uint32_t j = 0; j < shownWaitingPressCount; ++j)
		{
			slotIcons[j].Submit(0.0f);
		}
		if (isPriorityMarkerShown)
		{
			priorityMarker.Submit(0.0f);
		}

		// The clock must be set before UpdateTeapot, which stamps the start of an action with it
		// and measures progress against it. Playback therefore follows the system time handed to
		// each frame, not the count of simulation steps.
		teapotClock = i_elapsedSecondCount_systemTime;
		UpdateTeapot();
		teapot.Submit(0.0f);
		if (isPlayMarkerShown)
		{
			playMarker.Submit(0.0f);
		}
	}
}

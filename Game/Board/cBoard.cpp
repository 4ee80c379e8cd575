/*
 * Loads the board's meshes and effects once, then turns the rule state into positions, meshes and
 * counts that the draw calls follow. Initialize has to come first, because later steps only swap
 * meshes and move objects that already hold an effect. Refresh copies the rules into the rows,
 * slots and markers and records how many of each are in use; Submit draws just that many. Submit
 * also advances the teapot, which works through the output history at its own pace and so can lag
 * behind the rows. CleanUp gives back the objects' references and then the board's own.
 */
#include "Game/Board/cBoard.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Game/Rules/cRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>

namespace quellon
{
	namespace
	{
		constexpr float Pi = std::numbers::pi_v<float>;

		// The board's layout, in world units
		constexpr float ModeRowY = 3.55f;
		// The button shares x and y with its icon, which lies at z 0, so this offset keeps the two
		// apart in depth. SlotFrameZ does the same for the slots.
		constexpr float ModeButtonZ = -0.3f;
		constexpr float LabelX = -3.35f;
		constexpr float PressedRowY = 2.2f;
		constexpr float BufferRowY = 0.9f;
		constexpr float OutputRowY = -0.4f;
		constexpr float SlotFrameZ = -0.4f;
		// A waiting press sinks this far as its window runs out
		constexpr float SlotSinkDepth = 0.4f;
		// Both marker heights are 0.42 above their row: 0.9 + 0.42 = 1.32 for the buffer and -0.4
		// + 0.42 = 0.02 for the output. Move a marker along with its row.
		constexpr float PriorityMarkerY = 1.32f;
		constexpr float PlayMarkerY = 0.02f;
		constexpr Math::sVector3 TeapotRestPosition{ 2.95f, 0.6f, 0.0f };
		constexpr Math::sVector3 RunModeSignPosition{ -3.6f, 4.2f, 0.0f };

		// Indexed by the numeric value of the mode, the same index that Refresh compares with the
		// current mode to light a button.
		constexpr eBoardMesh ModeIcons[cBoard::ModeCount] = { eBoardMesh::IconFree, eBoardMesh::IconAttack, eBoardMesh::IconAir };

		struct sLabel
		{
			eBoardMesh mesh;
			Math::sVector3 position;
		};
		// In the order they are drawn
		constexpr sLabel Labels[] = {
			{ eBoardMesh::RowInput, { LabelX, PressedRowY, 0.0f } },
			{ eBoardMesh::RowBuffer, { LabelX, BufferRowY, 0.0f } },
			{ eBoardMesh::RowOutput, { LabelX, OutputRowY, 0.0f } },
			{ eBoardMesh::Legend, { 2.6f, 4.15f, 0.0f } },
		};
		static_assert(std::size(Labels) == cBoard::LabelCount);

		// Three columns 1.9 apart: -2.55, -0.65 and 1.25.
		constexpr float ModeX(const std::uint32_t i_mode)
		{
			return 1.9f * static_cast<float>(i_mode) - 2.55f;
		}
		// Shared by the pressed, buffer and output rows and both markers, so equal indices line up
		// vertically. Index 0 is at -2.2, and the last slot, 7, at 4.8.
		constexpr float RowX(const std::uint32_t i_index)
		{
			return static_cast<float>(i_index) - 2.2f;
		}

		// In double, from a float argument, used as a float
		float Sine(const float i_radians)
		{
			return static_cast<float>(std::sin(static_cast<double>(i_radians)));
		}

		// Takes the pointer by reference and nulls it, so a second CleanUp finds nothing to
		// release.
		void ClearEffect(Graphics::cEffect*& io_effect)
		{
			if (io_effect)
			{
				io_effect->Release();
				io_effect = nullptr;
			}
		}
	}

	cResultCode cBoard::Initialize()
	{
		// An early return here or below leaves what was already loaded in the members, for CleanUp
		// to give back.
		if (const auto result = Graphics::cEffect::Load("data/Shaders/Fragment/animatedColor.shader", animatedColorEffect); result.IsFailure())
		{
			return result;
		}
		if (const auto result = Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", standardEffect); result.IsFailure())
		{
			return result;
		}
		for (std::uint32_t m = 0; m < BoardMeshCount; ++m)
		{
			if (Graphics::cMesh::Load(BoardMeshPaths[m], meshes[m]).IsFailure())
			{
				Log::Error("The mesh %s couldn't be loaded, so it won't be drawn", BoardMeshPaths[m]);
				// Null is what SetMesh, Initialize and CleanUp take to mean that there is no mesh.
				meshes[m] = nullptr;
			}
		}

		// An object whose mesh failed gets no effect either, so it stays undrawn for the whole run
		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			// The results are dropped because a missing mesh has already been logged and must not
			// stop the board.
			static_cast<void>(modeButtons[i].Initialize(GetMesh(eBoardMesh::ButtonOff), standardEffect, { ModeX(i), ModeRowY, ModeButtonZ }));
			static_cast<void>(modeIcons[i].Initialize(GetMesh(ModeIcons[i]), standardEffect, { ModeX(i), ModeRowY, 0.0f }));
		}
		for (std::uint32_t n = 0; n < LabelCount; ++n)
		{
			static_cast<void>(labels[n].Initialize(GetMesh(Labels[n].mesh), standardEffect, Labels[n].position));
		}
		static_cast<void>(runModeSign.Initialize(GetMesh(eBoardMesh::ModeStep), standardEffect, RunModeSignPosition));
		for (std::uint32_t k = 0; k < RowLength; ++k)
		{
			// The starting mesh decides whether a row object gets its effect: without SlotLight
			// the entry stays undrawn, even when Refresh later gives it a heavy or dodge mesh that
			// did load.
			static_cast<void>(pressedRow[k].Initialize(GetMesh(eBoardMesh::SlotLight), standardEffect, {}));
			static_cast<void>(outputRow[k].Initialize(GetMesh(eBoardMesh::SlotLight), standardEffect, {}));
		}
		for (std::uint32_t j = 0; j < SlotCount; ++j)
		{
			static_cast<void>(slotFrames[j].Initialize(GetMesh(eBoardMesh::SlotFrame), standardEffect, {}));
			static_cast<void>(slotIcons[j].Initialize(GetMesh(eBoardMesh::SlotLight), standardEffect, {}));
		}
		static_cast<void>(priorityMarker.Initialize(GetMesh(eBoardMesh::Marker), animatedColorEffect, {}));
		static_cast<void>(teapot.Initialize(GetMesh(eBoardMesh::Teapot), standardEffect, TeapotRestPosition));
		static_cast<void>(playMarker.Initialize(GetMesh(eBoardMesh::Marker), standardEffect, {}));
		return ResultCodes::Success;
	}

	void cBoard::CleanUp()
	{
		// Single objects are wrapped as spans of one so that one loop covers them all. A new
		// object member belongs in this list, or it keeps its references until its destructor
		// runs.
		const std::span<sRenderObject> allObjects[] = { modeButtons, modeIcons, labels, { &runModeSign, 1 }, pressedRow, outputRow, slotFrames,
			slotIcons, { &priorityMarker, 1 }, { &teapot, 1 }, { &playMarker, 1 } };
		for (const auto objects : allObjects)
		{
			for (sRenderObject& object : objects)
			{
				object.CleanUp();
			}
		}
		for (Graphics::cMesh*& mesh : meshes)
		{
			if (mesh)
			{
				mesh->Release();
				mesh = nullptr;
			}
		}
		ClearEffect(animatedColorEffect);
		ClearEffect(standardEffect);
	}

	// The first matching role wins if two roles share an input, and an input with none of these
	// three roles looks like a light attack.
	Graphics::cMesh* cBoard::GetPressMesh(const std::uint8_t i_input) const
	{
		if (i_input == rules.GetInput(cRules::eRole::Dodge))
		{
			return GetMesh(eBoardMesh::SlotDodge);
		}
		if (i_input == rules.GetInput(cRules::eRole::HeavyAttack))
		{
			return GetMesh(eBoardMesh::SlotHeavy);
		}
		if (i_input == rules.GetInput(cRules::eRole::Jump))
		{
			return GetMesh(eBoardMesh::SlotJump);
		}
		return GetMesh(eBoardMesh::SlotLight);
	}

	// The current output's index may stay stale, since it is read only while the teapot is
	// playing.
	void cBoard::StopTeapot()
	{
		teapotPlayPosition = 0;
		isTeapotPlaying = false;
	}

	// Refresh doesn't call this, so a change of run mode needs its own call.
	void cBoard::ShowRunMode()
	{
		runModeSign.SetMesh(GetMesh(rules.IsLiveRunMode() ? eBoardMesh::ModeLive : eBoardMesh::ModeStep));
	}

	void cBoard::Refresh()
	{
		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			modeButtons[i].SetMesh(GetMesh(i == static_cast<std::uint32_t>(rules.GetMode()) ? eBoardMesh::ButtonOn : eBoardMesh::ButtonOff));
		}

		// The latest entries of a history, oldest of them on the left
		const auto showLatest = [this](const std::span<const std::uint8_t> i_history, sRenderObject* io_row, const float i_y) {
			// With 10 entries and a row of 6, first is 4 and entries 4 to 9 fill columns 0 to 5.
			// Objects past the count keep their old mesh and place, and Submit skips them.
			const auto shownCount = static_cast<std::uint32_t>(std::min<std::size_t>(RowLength, i_history.size()));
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
		// A buffer with more than SlotCount places shows only its first ones.
		shownSlotCount = std::min<std::uint32_t>(rules.GetInputBuffer().GetBufferCapacity(), SlotCount);
		shownWaitingPressCount = static_cast<std::uint32_t>(std::min<std::size_t>(shownSlotCount, waitingPresses.size()));

		const std::int32_t nextPosition = rules.GetInputBuffer().FindHighestPriority({});
		// NoInput stands in when no press is chosen, as the negative position can't be used as an
		// index.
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
			float fill = 0.0f;
			// The input is checked against the table before its definition is looked up. With
			// expiry off the fill stays 0 and the icon at full height.
			if (rules.IsExpiryOn() && press.input < rules.GetInputBuffer().GetInputCount())
			{
				const float window = rules.GetInputBuffer().GetInputDefinition(press.input).bufferWindow;
				if (window > 0.0f)
				{
					// A press aged 0.25 in a window of 0.5 gives 0.5, which lowers the icon by 0.2
					// to y 0.7; the cap stops it at 0.5.
					fill = std::min(press.age / window, 1.0f);
				}
			}
			slotIcons[j].SetMesh(GetPressMesh(press.input));
			slotIcons[j].body.position = Math::sVector3{ RowX(j), BufferRowY - SlotSinkDepth * fill, 0.0f };
			// Matches by input rather than by position, so among several waiting presses of the
			// chosen input the leftmost shown one gets the marker.
			if (press.input == nextInput && !isPriorityMarkerShown)
			{
				isPriorityMarkerShown = true;
				priorityMarker.body.position = Math::sVector3{ RowX(j), PriorityMarkerY, 0.0f };
			}
		}
	}

	void cBoard::UpdateTeapot()
	{
		// The histories only shrink through the resets, which stop the playback; this keeps a stale
		// index from ever being read
		if (isTeapotPlaying && teapotCurrentOutput >= rules.GetOutputHistory().size())
		{
			isTeapotPlaying = false;
		}
		// Ending an output here lets the next block start another in the same call, so there is no
		// idle frame between two queued outputs.
		if (isTeapotPlaying && teapotClock - teapotStartTime >= rules.ActionDuration(rules.GetOutputHistory()[teapotCurrentOutput]))
		{
			isTeapotPlaying = false;
		}
		if (!isTeapotPlaying && teapotPlayPosition < rules.GetOutputHistory().size())
		{
			teapotCurrentOutput = teapotPlayPosition;
			++teapotPlayPosition;
			// The new output starts now, not when the last one ended, so time overshot by a slow
			// frame isn't taken from it.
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
			const float t = std::min((teapotClock - teapotStartTime) / duration, 1.0f);
			// Rises from 0 to 1 at half time and returns to 0, so each motion built on it begins
			// and ends at the rest position.
			const float s = Sine(t * Pi);
			// Both halves are 0 at t = 0.35, so they join without a jump: the teapot is furthest
			// back, -0.25, at t = 0.175 and furthest forward, 0.45, at t = 0.675.
			if (output == rules.GetInput(cRules::eRole::HeavyAttack))
			{
				// A wind-up, then a thrust
				dx = t < 0.35f ? -0.25f * Sine(t * Pi / 0.35f) : 0.45f * Sine((t - 0.35f) * Pi / 0.65f);
			}
			else if (output == rules.GetInput(cRules::eRole::Dodge))
			{
				dx = -0.45f * s;
			}
			else if (output == rules.GetInput(cRules::eRole::Jump))
			{
				dy = 0.7f * s;
			}
			else
			{
				dx = 0.3f * s;
			}

			const auto historyLength = static_cast<std::uint32_t>(rules.GetOutputHistory().size());
			// The marker needs the output to be among those in the row. With 10 outputs and 6
			// shown, output 7 is in column 7 - 4 = 3, while output 2 has scrolled off and gets no
			// marker.
			if (teapotCurrentOutput >= historyLength - shownOutputCount)
			{
				isPlayMarkerShown = true;
				playMarker.body.position = Math::sVector3{ RowX(teapotCurrentOutput - (historyLength - shownOutputCount)), PlayMarkerY, 0.0f };
			}
		}
		teapot.body.position = Math::sVector3{ TeapotRestPosition.x + dx, TeapotRestPosition.y + dy, 0.0f };
	}

	// The row counts come from the last Refresh and are 0 before the first, when the rows and
	// slots draw nothing. Offsets of 0 draw each body exactly where it was placed.
	void cBoard::Submit(const float i_elapsedSecondCount_systemTime)
	{
		for (std::uint32_t i = 0; i < ModeCount; ++i)
		{
			modeButtons[i].Submit(0.0f);
			modeIcons[i].Submit(0.0f);
		}
		for (const sRenderObject& label : labels)
		{
			label.Submit(0.0f);
		}
		runModeSign.Submit(0.0f);
		for (std::uint32_t k = 0; k < shownPressedCount; ++k)
		{
			pressedRow[k].Submit(0.0f);
		}
		for (std::uint32_t k = 0; k < shownOutputCount; ++k)
		{
			outputRow[k].Submit(0.0f);
		}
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

		// Stored before UpdateTeapot, which times the current output by it; the teapot and its
		// marker are submitted only after that has placed them.
		teapotClock = i_elapsedSecondCount_systemTime;
		UpdateTeapot();
		teapot.Submit(0.0f);
		if (isPlayMarkerShown)
		{
			playMarker.Submit(0.0f);
		}
	}
}

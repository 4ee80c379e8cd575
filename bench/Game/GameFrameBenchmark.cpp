// The real game's frames against the bare minimum, in one process so that the noise of a shared
// machine cancels out:
// - the game: cPelkoGame's scene, rules, key polling, status line and board refresh, submitted and
//   drawn through the renderer, the loop thread's calls and RenderFrame in sequence on one thread,
//   on the full board (42 draw calls: every slot filled, which needs an input table with nine slots
//   and duplicates, kept full by a dodge whenever the teapot has started every output);
// - the bare loop: the same meshes at the same places with the same shaders (taken from a frame that
//   the game submitted), drawn with plain OpenGL calls and nothing else.
// Rounds of the two alternate, and the ratio is the median of the pairs' ratios.
// Then a session of presses over many frames counts the heap allocations after warm-up, apart for the
// engine's own calls and for the whole process (the driver allocates in the swap), and a pass of its
// own records where each allocation of the game's and the bare loop's frames comes from.
//
//   quellon_game_bench [benchmark options] [--pairs=N] [--session-frames=N]   frame times, ratio, allocations
//   quellon_game_bench --frames=N                                 N game frames only, for callgrind:
//       only RunFramesForCount() is counted (see tools/scripts/perf-instructions.sh)

#include "Engine/Application/Settings.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/ConstantBuffers.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderData.h"
#include "Engine/Graphics/sRenderingContext.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Terminal.h"
#include "Engine/Platform/Window.h"
#include "Game/cPelkoGame.h"

#include "bench/Support/AllocationHooks.h"

#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Allocations are counted for the whole process while counting is on, and apart for the calling
// thread while it is inside the engine's own per-frame calls
namespace
{
	std::atomic<bool> s_isCounting = false;
	std::atomic<std::uint64_t> s_processAllocationCount = 0;
	thread_local bool s_isInsideEngine = false;
	std::atomic<std::uint64_t> s_engineAllocationCount = 0;
	// The loop thread's share of the engine's allocations, and the time spent in each share
	thread_local bool s_isInsideLoopCalls = false;
	std::atomic<std::uint64_t> s_loopAllocationCount = 0;
	double s_loopSeconds = 0.0, s_renderSeconds = 0.0;

	// Call sites of the engine's allocations, for a session pass of their own (a stack walk per
	// allocation is too slow for the counts above): each distinct stack and how often it allocated
	constexpr int MaxSiteFrames = 40;
	struct sAllocationSite
	{
		void* frames[MaxSiteFrames] = {};
		int depth = 0;
		bool isLoopCall = false;
		bool isBareFrame = false;
		std::uint64_t count = 0;
	};
	constexpr std::size_t SiteCapacity = 4096;
	sAllocationSite s_sites[SiteCapacity];
	std::size_t s_siteCount = 0;
	std::uint64_t s_sitesOverflow = 0;
	std::atomic<bool> s_isRecordingSites = false;
	thread_local bool s_isInsideRecording = false;
	thread_local bool s_isInsideBareFrame = false;

	void RecordAllocationSite()
	{
		if (s_isInsideRecording)
		{
			return;
		}
		s_isInsideRecording = true;
		sAllocationSite site;
		site.depth = backtrace(site.frames, MaxSiteFrames);
		site.isLoopCall = s_isInsideLoopCalls;
		site.isBareFrame = s_isInsideBareFrame;
		std::size_t i = 0;
		for (; i < s_siteCount; ++i)
		{
			const auto& known = s_sites[i];
			if ((known.depth == site.depth) && (known.isLoopCall == site.isLoopCall) && (known.isBareFrame == site.isBareFrame)
				&& std::equal(site.frames, site.frames + site.depth, known.frames))
			{
				break;
			}
		}
		if (i < s_siteCount)
		{
			++s_sites[i].count;
		}
		else if (s_siteCount < SiteCapacity)
		{
			site.count = 1;
			s_sites[s_siteCount++] = site;
		}
		else
		{
			++s_sitesOverflow;
		}
		s_isInsideRecording = false;
	}
}

namespace quellon::Bench
{
	void CountAllocation()
	{
		if (s_isCounting.load(std::memory_order_relaxed))
		{
			s_processAllocationCount.fetch_add(1, std::memory_order_relaxed);
			if (s_isInsideEngine)
			{
				s_engineAllocationCount.fetch_add(1, std::memory_order_relaxed);
			}
			if (s_isInsideLoopCalls)
			{
				s_loopAllocationCount.fetch_add(1, std::memory_order_relaxed);
			}
			if ((s_isInsideEngine || s_isInsideBareFrame) && s_isRecordingSites.load(std::memory_order_relaxed))
			{
				RecordAllocationSite();
			}
		}
	}
}

namespace
{
	using namespace quellon;

	// The game with the resolution that the framework would have set, and a scripted user
	class cBenchGame : public cPelkoGame
	{
	public:
		void SetResolution(const std::uint16_t i_width, const std::uint16_t i_height)
		{
			windowResolutionWidth = i_width;
			windowResolutionHeight = i_height;
		}

		// The full board, 42 draw calls: eight presses waiting (jumps, which a dodge doesn't throw away),
		// the marker over the first, six presses and six outputs in their rows, and the teapot playing
		// the latest output with the play marker over it. It needs an input table with room for nine
		// presses and duplicates allowed (the shipped one holds five and no duplicates: at most 39 draw
		// calls); KeepBoardFull then keeps it full.
		void FillBoard()
		{
			if (GetRules().IsLiveRunMode())
			{
				GetRules().ToggleRunMode();
			}
			if (GetRules().IsExpiryOn())
			{
				GetRules().ToggleExpiry();
			}
			GetRules().SetMode(eMode::Attacking);
			for (int i = 0; i < 8; ++i)
			{
				GetRules().Press(GetRules().GetInput(cRules::eRole::Jump));
			}
			for (int i = 0; i < 6; ++i)
			{
				GetRules().Press(GetRules().GetInput(cRules::eRole::Dodge));
			}
		}

		// A dodge cuts in and comes out at once while the jumps keep waiting; pressed whenever the
		// teapot has started every output, it never waits long enough to leave the output row
		void KeepBoardFull()
		{
			if (board.GetTeapotPlayPosition() == GetRules().GetOutputHistory().size())
			{
				GetRules().Press(GetRules().GetInput(cRules::eRole::Dodge));
			}
		}

		// What SubmitRenderData submits, counted from the board's state
		std::uint32_t CountDrawCalls() const
		{
			return 11 + board.GetShownPressedCount() + board.GetShownOutputCount() + board.GetShownSlotCount() + board.GetShownWaitingPressCount()
				+ (board.IsPriorityMarkerShown() ? 1u : 0u) + 1 + (board.IsPlayMarkerShown() ? 1u : 0u);
		}

		// One step of a session that visits every mode and both run modes, presses all four inputs,
		// ends and cuts actions and clears, so the histories stay below their reservation
		void ScriptedInput(const std::uint64_t i_frame)
		{
			if ((i_frame % 6) != 0)
			{
				return;
			}
			switch ((i_frame / 6) % 24)
			{
			case 0: GetRules().SetMode(eMode::Attacking); break;
			case 1: GetRules().Press(GetRules().GetInput(cRules::eRole::LightAttack)); break;
			case 2: GetRules().Press(GetRules().GetInput(cRules::eRole::HeavyAttack)); break;
			case 3: GetRules().Press(GetRules().GetInput(cRules::eRole::Dodge)); break;
			case 4: GetRules().Press(GetRules().GetInput(cRules::eRole::Jump)); break;
			case 5: GetRules().EndAction(); break;
			case 6: GetRules().SetMode(eMode::InTheAir); break;
			case 7: GetRules().Press(GetRules().GetInput(cRules::eRole::Jump)); break;
			case 8: GetRules().Press(GetRules().GetInput(cRules::eRole::LightAttack)); break;
			case 9: GetRules().EndAction(); break;
			case 10: GetRules().SetMode(eMode::Free); break;
			case 11: GetRules().Press(GetRules().GetInput(cRules::eRole::Dodge)); break;
			case 12: GetRules().ToggleRunMode(); break;
			case 13: GetRules().SetMode(eMode::Attacking); break;
			case 14: GetRules().Press(GetRules().GetInput(cRules::eRole::HeavyAttack)); break;
			case 15: GetRules().Press(GetRules().GetInput(cRules::eRole::LightAttack)); break;
			case 16: GetRules().Press(GetRules().GetInput(cRules::eRole::Jump)); break;
			case 17: GetRules().CutAction(); break;
			case 18: GetRules().Press(GetRules().GetInput(cRules::eRole::Dodge)); break;
			case 19: GetRules().ToggleExpiry(); break;
			case 20: GetRules().Press(GetRules().GetInput(cRules::eRole::LightAttack)); break;
			case 21: GetRules().ToggleExpiry(); break;
			case 22: GetRules().ToggleRunMode(); break;
			default: GetRules().Clear(); break;
			}
		}
	};

	struct sBareDraw
	{
		Math::cMatrix4x4 localToWorld;
		std::uint32_t program = 0;
		std::uint8_t renderStates = 0;
		std::uint32_t vertexArray = 0;
		std::int32_t indexCount = 0;
	};

	struct sBench
	{
		Platform::tAtom windowClass = 0;
		Platform::tWindow window = nullptr;
		std::int32_t width = 0, height = 0;
		cBenchGame game;
		// A simulated 60 frames per second, so the rules and the teapot run the same way in every run
		std::uint64_t frame = 0;
		float simulationSecondsSinceStep = 0.0f;
		// The bare loop's copy of one submitted frame
		Graphics::sFrameConstants frameConstants;
		float clearColor[3] = {};
		sBareDraw draws[Graphics::MaxDrawCallsPerFrame];
		std::uint32_t drawCount = 0;
		std::uint32_t meshCount = 0;
	};
	sBench* s_bench = nullptr;
	// The scripted presses run during the warm-up and the allocation count; the frame times are
	// taken on the full board with only the clock moving (the teapot, the sinking presses)
	bool s_isScriptOn = true;

	// Every timed round's seconds per frame, bare and game alternating
	struct sMeasurement
	{
		std::vector<double> secondsPerFrame;
		// The process's CPU time, all threads (the renderer's own included): what a frame costs the
		// machine, which another program's load changes far less than the time it takes
		std::vector<double> cpuSecondsPerFrame;
	};
	sMeasurement s_game, s_bare;

	double Median(std::vector<double> i_values)
	{
		if (i_values.empty())
		{
			return 0.0;
		}
		std::sort(i_values.begin(), i_values.end());
		const std::size_t middle = i_values.size() / 2;
		return ((i_values.size() % 2) != 0) ? i_values[middle] : 0.5 * (i_values[middle - 1] + i_values[middle]);
	}

	void PumpMessages()
	{
		Platform::sMessage message;
		while (Platform::PeekMessage(message))
		{
			Platform::TranslateMessage(message);
			Platform::DispatchMessage(message);
		}
	}

	// The application loop thread's iteration without its waits on the clock, then the main thread's
	// frame; both inside the engine for the allocation count
	void SubmitGameFrame()
	{
		auto& bench = *s_bench;
		constexpr float FrameSeconds = 1.0f / 60.0f;
		if (s_isScriptOn)
		{
			bench.game.ScriptedInput(bench.frame);
		}
		else
		{
			bench.game.KeepBoardFull();
		}
		bench.game.UpdateFromInput();
		bench.simulationSecondsSinceStep += FrameSeconds;
		while (bench.simulationSecondsSinceStep >= cRules::StepPeriod)
		{
			bench.game.UpdateSimulationFromTime(cRules::StepPeriod);
			bench.simulationSecondsSinceStep -= cRules::StepPeriod;
		}
		Graphics::WaitForSubmitSlot(250);
		const float systemSeconds = static_cast<float>(bench.frame) * FrameSeconds;
		bench.game.SubmitRenderData(systemSeconds, bench.simulationSecondsSinceStep);
		Graphics::SetElapsedTime(systemSeconds, systemSeconds);
		Graphics::SignalFrameSubmitted();
		++bench.frame;
	}

	__attribute__((noinline)) void GameFrame()
	{
		s_isInsideEngine = true;
		const auto start = std::chrono::steady_clock::now();
		s_isInsideLoopCalls = true;
		SubmitGameFrame();
		s_isInsideLoopCalls = false;
		const auto submitted = std::chrono::steady_clock::now();
		Graphics::RenderFrame();
		const auto rendered = std::chrono::steady_clock::now();
		s_isInsideEngine = false;
		s_loopSeconds += std::chrono::duration<double>(submitted - start).count();
		s_renderSeconds += std::chrono::duration<double>(rendered - submitted).count();
		PumpMessages();
	}

	// The bare minimum: one upload of the frame constants, and per draw call its transform, the
	// program and render states only where they change, the vertex array and the draw
	void BareFrame()
	{
		using namespace Graphics;
		const auto& bench = *s_bench;
		s_isInsideBareFrame = true;
		glClearColor(bench.clearColor[0], bench.clearColor[1], bench.clearColor[2], 1.0f);
		glDepthMask(GL_TRUE);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		Graphics::glBindBuffer(GL_UNIFORM_BUFFER, frameConstantBuffer.GetBufferId());
		Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(bench.frameConstants), &bench.frameConstants);
		Graphics::glBindBuffer(GL_UNIFORM_BUFFER, drawConstantBuffer.GetBufferId());
		std::uint32_t boundProgram = 0;
		int boundStates = -1;
		for (std::uint32_t i = 0; i < bench.drawCount; ++i)
		{
			const auto& draw = bench.draws[i];
			Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(draw.localToWorld), &draw.localToWorld);
			if (draw.program != boundProgram)
			{
				Graphics::glUseProgram(draw.program);
				boundProgram = draw.program;
			}
			if (draw.renderStates != boundStates)
			{
				const auto states = draw.renderStates;
				if (states & cEffect::Blend)
				{
					glEnable(GL_BLEND);
					Graphics::glBlendEquation(GL_FUNC_ADD);
					glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
				}
				else
				{
					glDisable(GL_BLEND);
				}
				if (states & cEffect::DepthTest)
				{
					glEnable(GL_DEPTH_TEST);
					glDepthFunc(GL_LESS);
				}
				else
				{
					glDisable(GL_DEPTH_TEST);
				}
				glDepthMask((states & cEffect::DepthWrite) ? GL_TRUE : GL_FALSE);
				if (states & cEffect::TwoSided)
				{
					glDisable(GL_CULL_FACE);
				}
				else
				{
					glEnable(GL_CULL_FACE);
					glFrontFace(GL_CCW);
				}
				boundStates = states;
			}
			Graphics::glBindVertexArray(draw.vertexArray);
			glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_SHORT, nullptr);
		}
		Platform::SwapBuffers(renderingContext.deviceContext);
		s_isInsideBareFrame = false;
		PumpMessages();
	}

	double MillisecondsSince(const std::chrono::steady_clock::time_point i_start)
	{
		return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - i_start).count();
	}

	// Two of the start-up's steps on their own, in a fresh process right after the context: the shader
	// compiles (both effects) and the mesh loads (all eighteen); the game's own Initialize follows
	void TimeStartUpSteps(double& o_shaders, double& o_meshes)
	{
		auto start = std::chrono::steady_clock::now();
		Graphics::cEffect* effects[2] = {};
		static_cast<void>(Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", effects[0]));
		static_cast<void>(Graphics::cEffect::Load("data/Shaders/Fragment/animatedColor.shader", effects[1]));
		o_shaders = MillisecondsSince(start);
		start = std::chrono::steady_clock::now();
		for (const char* const path : BoardMeshPaths)
		{
			Graphics::cMesh* mesh = nullptr;
			if (Graphics::cMesh::Load(path, mesh).IsSuccess())
			{
				mesh->Release();
			}
		}
		o_meshes = MillisecondsSince(start);
		for (auto* const effect : effects)
		{
			if (effect)
			{
				effect->Release();
			}
		}
	}
	double s_startUpLua = 0.0, s_startUpWindow = 0.0, s_startUpContext = 0.0, s_startUpShaders = 0.0, s_startUpMeshes = 0.0, s_startUpGame = 0.0;

	bool SetUp()
	{
		auto& bench = *s_bench;
		const auto directory = std::filesystem::temp_directory_path() / ("quellon-game-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
		std::filesystem::remove_all(directory);
		std::filesystem::create_directories(directory);
		std::filesystem::create_directory_symlink(std::filesystem::path(QUELLON_SOURCE_DIR) / "data", directory / "data");
		std::filesystem::current_path(directory);
		std::ofstream("settings.ini") << "resolutionWidth = 1280\nresolutionHeight = 960\nframeRate = 0\n";
		// As the program does: with a terminal for standard output the log's lines go there too
		if (Log::EchoToTerminal().IsFailure() || Log::Initialize().IsFailure())
		{
			return false;
		}
		auto stepStart = std::chrono::steady_clock::now();
		static_cast<void>(Settings::Load());
		s_startUpLua = MillisecondsSince(stepStart);
		stepStart = std::chrono::steady_clock::now();

		std::uint16_t width = 0, height = 0;
		bench.game.GetDefaultResolution(width, height);
		Platform::sWindowClass windowClass;
		// The game's own class, so its status line finds this window the way it finds its own
		windowClass.className = bench.game.GetWindowClassName();
		windowClass.procedure = Platform::DefaultWindowProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		bench.windowClass = Platform::RegisterWindowClass(windowClass);
		bench.window = bench.windowClass ? Platform::CreateWindow(bench.windowClass, bench.game.GetWindowTitle(), Platform::eWindowStyle::Main,
			windowClass.instance, nullptr) : nullptr;
		if (!bench.window)
		{
			std::fprintf(stderr, "No window (is there an X display?)\n");
			return false;
		}
		Platform::MoveWindow(bench.window, 0, 0, width, height, true);
		Platform::ShowWindow(bench.window, Platform::ShowNormal);
		s_startUpWindow = MillisecondsSince(stepStart);
		Platform::sRect client;
		Platform::GetClientRect(bench.window, client);
		bench.width = client.right;
		bench.height = client.bottom;
		bench.game.SetResolution(static_cast<std::uint16_t>(bench.width), static_cast<std::uint16_t>(bench.height));

		Graphics::sInitializationParameters parameters;
		parameters.mainWindow = bench.window;
		parameters.instance = windowClass.instance;
		// Frames as fast as the machine draws, as in the bare loop it is compared with
		parameters.framesPerSecond = 0;
		stepStart = std::chrono::steady_clock::now();
		const bool isRendererUp = Graphics::Initialize(parameters).IsSuccess();
		s_startUpContext = MillisecondsSince(stepStart);
		if (isRendererUp)
		{
			TimeStartUpSteps(s_startUpShaders, s_startUpMeshes);
		}
		stepStart = std::chrono::steady_clock::now();
		if (!isRendererUp || bench.game.Initialize().IsFailure())
		{
			std::fprintf(stderr, "The game couldn't start; see %s/quellon.log\n", directory.c_str());
			return false;
		}
		s_startUpGame = MillisecondsSince(stepStart);
		glViewport(0, 0, bench.width, bench.height);

		// The shipped input table with room for nine presses and duplicates allowed, so that the board
		// can fill all of its slots (bytes 4 and 5 of the file: capacity and duplicates)
		{
			std::ifstream shipped("data/InputBuffers/combat.inputbuffer", std::ios::binary);
			std::string bytes((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
			if (bytes.size() < 8)
			{
				std::fprintf(stderr, "No input table in data/InputBuffers\n");
				return false;
			}
			bytes[4] = 9;
			bytes[5] = 1;
			std::ofstream("full-board.inputbuffer", std::ios::binary) << bytes;
		}
		if (bench.game.LoadInputTable("full-board.inputbuffer").IsFailure())
		{
			std::fprintf(stderr, "The full board's input table didn't load; see %s/quellon.log\n", directory.c_str());
			return false;
		}

		// A frame of the session in full swing (presses waiting, outputs shown, the teapot playing)
		// is the bare loop's frame
		while (bench.frame < 6 * 24 * 2)
		{
			GameFrame();
		}
		s_isScriptOn = false;
		bench.game.FillBoard();
		for (int i = 0; i < 10; ++i)
		{
			GameFrame();
		}
		SubmitGameFrame();
		Graphics::sRenderData* const renderData = Graphics::TakeSubmittedFrame();
		if (!renderData)
		{
			return false;
		}
		bench.frameConstants = renderData->frameConstants;
		bench.clearColor[0] = renderData->clearColor.red;
		bench.clearColor[1] = renderData->clearColor.green;
		bench.clearColor[2] = renderData->clearColor.blue;
		bench.drawCount = renderData->drawCallCount;
		const Graphics::cMesh* meshes[Graphics::MaxDrawCallsPerFrame] = {};
		for (std::uint32_t i = 0; i < renderData->drawCallCount; ++i)
		{
			const auto& drawCall = renderData->drawCalls[i];
			auto& draw = bench.draws[i];
			draw.localToWorld = drawCall.localToWorld;
			draw.program = drawCall.effect->GetProgram();
			draw.renderStates = drawCall.effect->GetRenderStates();
			draw.vertexArray = drawCall.mesh->GetVertexArray();
			draw.indexCount = drawCall.mesh->GetIndexCount();
			bool isNew = true;
			for (std::uint32_t j = 0; j < bench.meshCount; ++j)
			{
				isNew = isNew && (meshes[j] != drawCall.mesh);
			}
			if (isNew)
			{
				meshes[bench.meshCount++] = drawCall.mesh;
			}
		}
		renderData->ReleaseDrawCalls();
		return true;
	}

	template <void (*tFrame)(), sMeasurement* tResult>
	void MeasureFrames(benchmark::State& io_state)
	{
		for (int i = 0; i < 30; ++i)
		{
			tFrame();
		}
		glFinish();
		std::uint64_t frames = 0;
		const std::clock_t cpuStart = std::clock();
		const auto start = std::chrono::steady_clock::now();
		for (auto _ : io_state)
		{
			tFrame();
			++frames;
		}
		glFinish();
		const auto end = std::chrono::steady_clock::now();
		const std::clock_t cpuEnd = std::clock();
		const double secondsPerFrame = std::chrono::duration<double>(end - start).count() / static_cast<double>(frames);
		// The library runs a benchmark a few times to find how many iterations fill its time; the last
		// run is the measurement, so each round keeps its own slot and the last run overwrites it
		const auto round = static_cast<std::size_t>(io_state.range(0));
		if (tResult->secondsPerFrame.size() <= round)
		{
			tResult->secondsPerFrame.resize(round + 1, 0.0);
			tResult->cpuSecondsPerFrame.resize(round + 1, 0.0);
		}
		tResult->secondsPerFrame[round] = secondsPerFrame;
		tResult->cpuSecondsPerFrame[round] = static_cast<double>(cpuEnd - cpuStart) / CLOCKS_PER_SEC / static_cast<double>(frames);
		io_state.counters["frames_per_second"] = 1.0 / secondsPerFrame;
	}

	// The draw calls of every timed game frame, to show that each was the full board
	std::uint32_t s_fewestDrawCalls = Graphics::MaxDrawCallsPerFrame, s_mostDrawCalls = 0;
	void TimedGameFrame()
	{
		GameFrame();
		const std::uint32_t drawCalls = s_bench->game.CountDrawCalls();
		s_fewestDrawCalls = std::min(s_fewestDrawCalls, drawCalls);
		s_mostDrawCalls = std::max(s_mostDrawCalls, drawCalls);
	}

	void BM_GameFrame(benchmark::State& io_state)
	{
		MeasureFrames<TimedGameFrame, &s_game>(io_state);
	}
	void BM_BareFrame(benchmark::State& io_state)
	{
		MeasureFrames<BareFrame, &s_bare>(io_state);
	}
	// Short rounds, bare and game alternating, so that a change in the machine's load falls on both
	// sides of a pair; the figure is the median of the pairs' ratios
	void RegisterFramePairs(const int i_pairCount)
	{
		for (int i = 0; i < i_pairCount; ++i)
		{
			benchmark::RegisterBenchmark("BM_BareFrame", BM_BareFrame)->Arg(i)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
			benchmark::RegisterBenchmark("BM_GameFrame", BM_GameFrame)->Arg(i)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
		}
	}

	// callgrind's --toggle-collect names this, so only these frames are counted
	__attribute__((noinline)) void RunFramesForCount(const std::uint64_t i_frameCount)
	{
		for (std::uint64_t i = 0; i < i_frameCount; ++i)
		{
			GameFrame();
		}
	}

	// One frame of a backtrace as "function" and the file of the program or library it lives in
	struct sFrameName
	{
		std::string module, function;
	};
	sFrameName NameFrame(void* const i_address)
	{
		sFrameName name;
		char** const symbols = backtrace_symbols(&i_address, 1);
		if (!symbols)
		{
			return name;
		}
		const std::string text = symbols[0];
		std::free(symbols);
		const auto open = text.find('(');
		name.module = text.substr(0, open);
		if (open != std::string::npos)
		{
			const auto end = text.find_first_of("+)", open);
			name.function = text.substr(open + 1, end - open - 1);
			int status = -1;
			if (char* const demangled = abi::__cxa_demangle(name.function.c_str(), nullptr, nullptr, &status))
			{
				name.function = demangled;
				std::free(demangled);
			}
		}
		if (name.function.empty())
		{
			name.function = text.substr(open == std::string::npos ? 0 : open);
		}
		return name;
	}

	// The recorded stacks, grouped by the function that allocated and the engine's function that led
	// there: the engine allocates itself when the allocating function is in the program's own file,
	// otherwise a library does on the engine's behalf (the driver in the swap, Xlib, the C library)
	void PrintAllocationSites(const std::uint64_t i_frameCount)
	{
		static_cast<void>(i_frameCount);
		const std::string programModule = NameFrame(reinterpret_cast<void*>(&RecordAllocationSite)).module;
		struct sGroup
		{
			std::string allocator, engineCaller;
			bool isLoopCall = false, isBareFrame = false, isInSwap = false, isEngineOwn = false;
			std::uint64_t count = 0;
		};
		std::vector<sGroup> groups;
		// The game's frames, then the bare loop's
		std::uint64_t engineOwn[2] = {}, inSwap[2] = {}, otherLibrary[2] = {}, loopCalls = 0;
		for (std::size_t i = 0; i < s_siteCount; ++i)
		{
			const auto& site = s_sites[i];
			sGroup group;
			group.isLoopCall = site.isLoopCall;
			group.isBareFrame = site.isBareFrame;
			group.count = site.count;
			bool isPastHooks = false;
			for (int f = 0; f < site.depth; ++f)
			{
				const sFrameName name = NameFrame(site.frames[f]);
				const bool isHook = !isPastHooks
					&& ((name.function.find("RecordAllocationSite") != std::string::npos) || (name.function.find("CountAllocation") != std::string::npos)
						|| (name.function == "malloc") || (name.function == "calloc") || (name.function == "realloc")
						|| (name.function.rfind("operator new", 0) == 0) || (name.function.find("Bench::") != std::string::npos)
						// the counting functions of this file (an anonymous namespace has no exported name)
						|| ((name.module == programModule) && (name.function.rfind("(+", 0) == 0)));
				if (isHook)
				{
					continue;
				}
				if (!isPastHooks)
				{
					isPastHooks = true;
					group.isEngineOwn = (name.module == programModule);
					// A library's own functions are mostly unnamed: the library is what counts
					group.allocator = group.isEngineOwn ? name.function : std::filesystem::path(name.module).filename().string();
				}
				if (name.function.find("SwapBuffers") != std::string::npos)
				{
					group.isInSwap = true;
				}
				if (group.engineCaller.empty() && (name.module == programModule) && !group.isEngineOwn)
				{
					group.engineCaller = name.function;
				}
			}
			const int side = site.isBareFrame ? 1 : 0;
			(group.isEngineOwn ? engineOwn[side] : (group.isInSwap ? inSwap[side] : otherLibrary[side])) += site.count;
			loopCalls += site.isLoopCall ? site.count : 0;
			auto known = std::find_if(groups.begin(), groups.end(), [&](const sGroup& i_group) {
				return (i_group.allocator == group.allocator) && (i_group.engineCaller == group.engineCaller) && (i_group.isLoopCall == group.isLoopCall)
					&& (i_group.isBareFrame == group.isBareFrame) && (i_group.isInSwap == group.isInSwap);
			});
			if (known == groups.end())
			{
				groups.push_back(group);
			}
			else
			{
				known->count += group.count;
			}
		}
		std::sort(groups.begin(), groups.end(), [](const sGroup& i_a, const sGroup& i_b) { return i_a.count > i_b.count; });
		const double frames = static_cast<double>(i_frameCount);
		std::printf("Where the frames allocate, over %llu more frames of each (%zu distinct stacks%s), per frame:\n",
			static_cast<unsigned long long>(i_frameCount), s_siteCount, (s_sitesOverflow > 0) ? ", some not recorded" : "");
		std::printf("  %-46s %10s %10s\n", "", "game", "bare loop");
		std::printf("  %-46s %10.4f %10.4f\n", "allocated by the program's own code", static_cast<double>(engineOwn[0]) / frames,
			static_cast<double>(engineOwn[1]) / frames);
		std::printf("  %-46s %10.4f %10.4f\n", "by libraries, inside the swap", static_cast<double>(inSwap[0]) / frames, static_cast<double>(inSwap[1]) / frames);
		std::printf("  %-46s %10.4f %10.4f\n", "by libraries, elsewhere (draws, key reading)", static_cast<double>(otherLibrary[0]) / frames,
			static_cast<double>(otherLibrary[1]) / frames);
		std::printf("  of the game's, in the loop thread's calls: %.4f\n", static_cast<double>(loopCalls) / frames);
		for (const auto& group : groups)
		{
			std::printf("  %9.4f  %s%s: %s, from %s\n", static_cast<double>(group.count) / frames,
				group.isBareFrame ? "bare loop" : (group.isLoopCall ? "game, loop thread's calls" : "game, RenderFrame"), group.isInSwap ? " (in the swap)" : "",
				group.allocator.c_str(), group.isEngineOwn ? "the program's own code" : (group.engineCaller.empty() ? "?" : group.engineCaller.c_str()));
		}
	}

	// Allocations over a session: the engine's share (the calling thread inside the loop thread's
	// calls and RenderFrame) and the whole process, against the bare loop's whole process
	void CountSessionAllocations(const std::uint64_t i_frameCount)
	{
		const auto countOver = [i_frameCount](void (*i_frame)(), std::uint64_t& o_engine, std::uint64_t& o_loop) {
			s_processAllocationCount = 0;
			s_engineAllocationCount = 0;
			s_loopAllocationCount = 0;
			s_loopSeconds = s_renderSeconds = 0.0;
			s_isCounting = true;
			for (std::uint64_t i = 0; i < i_frameCount; ++i)
			{
				i_frame();
			}
			glFinish();
			s_isCounting = false;
			o_engine = s_engineAllocationCount.load();
			o_loop = s_loopAllocationCount.load();
			return s_processAllocationCount.load();
		};
		std::uint64_t gameEngine = 0, bareEngine = 0, gameLoop = 0, bareLoop = 0;
		const auto pressedBefore = s_bench->frame;
		const std::uint64_t gameProcess = countOver(GameFrame, gameEngine, gameLoop);
		const double loopSeconds = s_loopSeconds, renderSeconds = s_renderSeconds;
		const std::uint64_t bareProcess = countOver(BareFrame, bareEngine, bareLoop);
		const double frames = static_cast<double>(i_frameCount);

		// The twelve keys that the game polls in every iteration, polled alone the same number of times on
		// a thread of their own: key by key, each call asking the server (the way the controls polled
		// before), and one reading of the keyboard per poll that the twelve calls then answer from
		const std::int32_t keys[] = { Platform::VirtualKeys::Escape, '1', '2', '3', 'J', 'K', 'L', Platform::VirtualKeys::Space,
			Platform::VirtualKeys::Return, Platform::VirtualKeys::Back, 'E', 'T' };
		std::uint32_t downCount = 0;
		const auto pollAlone = [&](const bool i_isReadOncePerPoll, double& o_microsecondsPerPoll) {
			std::uint64_t allocations = 0;
			std::thread pollingThread([&] {
				for (const auto key : keys)
				{
					downCount += (Platform::GetAsyncKeyState(key) != 0) ? 1u : 0u;    // the connection and the key codes, once
				}
				s_processAllocationCount = 0;
				s_isCounting = true;
				const auto start = std::chrono::steady_clock::now();
				for (std::uint64_t i = 0; i < i_frameCount; ++i)
				{
					if (i_isReadOncePerPoll)
					{
						Platform::ReadKeyboardState();
					}
					for (const auto key : keys)
					{
						downCount += (Platform::GetAsyncKeyState(key) != 0) ? 1u : 0u;
					}
				}
				o_microsecondsPerPoll = 1e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(i_frameCount);
				s_isCounting = false;
				allocations = s_processAllocationCount.load();
			});
			pollingThread.join();
			return allocations;
		};
		double keyByKeyMicroseconds = 0.0, readOnceMicroseconds = 0.0;
		const std::uint64_t keyByKeyAllocations = pollAlone(false, keyByKeyMicroseconds);
		const std::uint64_t pollAllocations = pollAlone(true, readOnceMicroseconds);

		std::printf("Session of %llu frames with presses (frames %llu to %llu of the script):\n", static_cast<unsigned long long>(i_frameCount),
			static_cast<unsigned long long>(pressedBefore), static_cast<unsigned long long>(s_bench->frame));
		std::printf("  heap allocations in the loop thread's calls (keys, rules, board, submission): %llu (%.4f per frame; goal 0)\n",
			static_cast<unsigned long long>(gameLoop), static_cast<double>(gameLoop) / frames);
		std::printf("  polling the game's %zu keys alone with one reading of the keyboard: %.4f allocations and %.1f us per poll; key by key, "
			"a server round trip each: %.4f allocations and %.1f us per poll (%u keys were down)\n", std::size(keys),
			static_cast<double>(pollAllocations) / frames, readOnceMicroseconds, static_cast<double>(keyByKeyAllocations) / frames, keyByKeyMicroseconds,
			downCount);
		std::printf("  heap allocations in RenderFrame, swap included: %.3f per frame\n", static_cast<double>(gameEngine - gameLoop) / frames);
		std::printf("  time per frame: loop thread's calls %.3f ms, RenderFrame %.3f ms\n", 1000.0 * loopSeconds / frames, 1000.0 * renderSeconds / frames);
		std::printf("  whole process: game %.3f per frame, bare loop %.3f per frame (the driver's own, in the swap)\n",
			static_cast<double>(gameProcess) / frames, static_cast<double>(bareProcess) / frames);

		// Then where the engine's share comes from, over frames of their own
		void* warmUp[4];
		static_cast<void>(backtrace(warmUp, 4));    // its first call loads the unwinder, which allocates
		const std::uint64_t siteFrames = std::min<std::uint64_t>(i_frameCount, 1000);
		s_siteCount = 0;
		s_isRecordingSites = true;
		s_isCounting = true;
		for (std::uint64_t i = 0; i < siteFrames; ++i)
		{
			GameFrame();
		}
		for (std::uint64_t i = 0; i < siteFrames; ++i)
		{
			BareFrame();
		}
		glFinish();
		s_isCounting = false;
		s_isRecordingSites = false;
		PrintAllocationSites(siteFrames);
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	std::uint64_t callgrindFrames = 0;
	std::uint64_t sessionFrames = 10000;
	int pairCount = 8;
	for (int i = 1; i < i_argumentCount; ++i)
	{
		if (std::strncmp(i_arguments[i], "--frames=", 9) == 0)
		{
			callgrindFrames = std::strtoull(i_arguments[i] + 9, nullptr, 10);
		}
		else if (std::strncmp(i_arguments[i], "--session-frames=", 17) == 0)
		{
			sessionFrames = std::strtoull(i_arguments[i] + 17, nullptr, 10);
		}
		else if (std::strncmp(i_arguments[i], "--pairs=", 8) == 0)
		{
			pairCount = std::atoi(i_arguments[i] + 8);
		}
	}
	benchmark::Initialize(&i_argumentCount, i_arguments);
	RegisterFramePairs(pairCount);
	static sBench bench;
	s_bench = &bench;
	if (!SetUp())
	{
		return 1;
	}
	std::printf("Client area %d x %d, %u draw calls of %u meshes per frame; the log's echo to a terminal is %s\n", bench.width, bench.height,
		bench.drawCount, bench.meshCount, Platform::OpenStandardOutputTerminal() ? "on" : "off (standard output is no terminal)");
	std::printf("Start-up steps: settings.ini (Lua) %.2f ms, window %.2f ms, context and constant buffers %.2f ms, shader compiles %.2f ms, "
		"mesh loads %.2f ms, the game's Initialize afterwards %.2f ms\n", s_startUpLua, s_startUpWindow, s_startUpContext, s_startUpShaders,
		s_startUpMeshes, s_startUpGame);
	if (callgrindFrames > 0)
	{
		RunFramesForCount(callgrindFrames);
	}
	else
	{
		// The first frames of a new window pay for shader compiles and buffer set-up in the driver
		for (int i = 0; i < 100; ++i)
		{
			BareFrame();
			GameFrame();
		}
		benchmark::RunSpecifiedBenchmarks();
		const std::size_t measuredPairs = std::min(s_game.secondsPerFrame.size(), s_bare.secondsPerFrame.size());
		if (measuredPairs > 0)
		{
			std::vector<double> ratios;
			for (std::size_t i = 0; i < measuredPairs; ++i)
			{
				ratios.push_back(s_game.secondsPerFrame[i] / s_bare.secondsPerFrame[i]);
			}
			std::sort(ratios.begin(), ratios.end());
			std::printf("Frames per second, medians of %zu rounds each: game %.1f, bare %.1f\n", measuredPairs, 1.0 / Median(s_game.secondsPerFrame),
				1.0 / Median(s_bare.secondsPerFrame));
			std::printf("Frame time of the game / bare OpenGL: median of %zu pairs %.4f (pairs from %.4f to %.4f; goal at most 1.05)\n", measuredPairs,
				Median(ratios), ratios.front(), ratios.back());
			std::vector<double> cpuRatios;
			for (std::size_t i = 0; i < measuredPairs; ++i)
			{
				cpuRatios.push_back(s_game.cpuSecondsPerFrame[i] / s_bare.cpuSecondsPerFrame[i]);
			}
			std::sort(cpuRatios.begin(), cpuRatios.end());
			std::printf("Process CPU time per frame (all threads), medians: game %.2f ms, bare %.2f ms; game / bare: median of the pairs %.4f "
				"(from %.4f to %.4f)\n", 1000.0 * Median(s_game.cpuSecondsPerFrame), 1000.0 * Median(s_bare.cpuSecondsPerFrame), Median(cpuRatios),
				cpuRatios.front(), cpuRatios.back());
		}
		// How many draw calls the game's frames had during and at the end of the timing
		SubmitGameFrame();
		if (Graphics::sRenderData* const renderData = Graphics::TakeSubmittedFrame())
		{
			std::printf("Draw calls of the timed game frames: %u to %u; of the game's frame after the timing: %u\n", s_fewestDrawCalls,
				s_mostDrawCalls, renderData->drawCallCount);
			renderData->ReleaseDrawCalls();
		}
		s_isScriptOn = true;
		if (sessionFrames > 0)
		{
			CountSessionAllocations(sessionFrames);
		}
	}
	bench.game.CleanUp();
	Graphics::CleanUp();
	Platform::DestroyWindow(bench.window);
	Platform::UnregisterWindowClass(bench.windowClass, Platform::GetProgramInstance());
	Log::CleanUp();
	benchmark::Shutdown();
	return 0;
}

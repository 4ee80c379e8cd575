// Frames of 42 draw calls at 1280 x 960: through the engine (the loop thread's calls and RenderFrame,
// in sequence on one thread) and through a bare loop that issues the same OpenGL calls. Prints the
// frame-time ratio and the heap allocations per frame after warm-up.

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/ConstantBuffers.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderingContext.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/sBodyState.h"
#include "Engine/Platform/Window.h"

#include "bench/Support/AllocationHooks.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <numbers>
#include <vector>

// Every heap allocation of the process is counted while counting is on
namespace
{
	// True only while MeasureFrames times its frames, so set-up and warm-up allocations stay out
	// of the count. Atomic because the hooks cover the whole process, where another thread may
	// allocate at any moment.
	std::atomic<bool> s_isCounting = false;
	std::atomic<std::uint64_t> s_allocationCount = 0;
}

namespace quellon::Bench
{
	// Runs inside the replaced allocation functions, before they allocate, so it must not allocate
	// itself or it would call itself without end. Relaxed order is enough because the counter
	// guards no other data.
	void CountAllocation()
	{
		if (s_isCounting.load(std::memory_order_relaxed))
		{
			s_allocationCount.fetch_add(1, std::memory_order_relaxed);
		}
	}
}

namespace
{
	using namespace quellon;

	// Sizes both arrays in sScene, and SetUpScene's centring depends on it: 42 cubes in rows of 7
	// make 6 rows.
	constexpr int DrawCallCount = 42;
	// Drawn at the start of every MeasureFrames call, neither timed nor counted.
	constexpr int WarmUpFrames = 30;

	// Filled once by SetUpScene and then only read by the frame functions. The engine draws from
	// the bodies, the bare loop from the transforms, and both use the same mesh and effect, whose
	// references main gives back.
	struct sScene
	{
		Platform::tAtom windowClass = 0;
		Platform::tWindow window = nullptr;
		std::int32_t width = 0, height = 0;
		Graphics::cMesh* mesh = nullptr;
		Graphics::cEffect* effect = nullptr;
		Math::cMatrix4x4 worldToCamera, projection;
		Motion::sBodyState bodies[DrawCallCount];
		Math::cMatrix4x4 transforms[DrawCallCount];
	};
	sScene s_scene;

	struct sMeasurement
	{
		double secondsPerFrame = 0.0;
		double allocationsPerFrame = 0.0;
	};
	// Each keeps the result of the last run of its benchmark and stays at zero if that benchmark
	// never ran, which main checks before dividing.
	sMeasurement s_engine, s_bare;

	// A cube of 24 vertices and 36 indices with a colour per face
	void WriteCubeMesh(const char* i_path)
	{
		// Written to the file byte for byte, so member order and sizes are the file format: three
		// floats and four bytes, 16 bytes without padding.
		struct sVertex
		{
			float x, y, z;
			std::uint8_t r, g, b, a;
		};
		std::vector<sVertex> vertices;
		std::vector<std::uint16_t> indices;
		// Each row is a face's normal n and two edge directions u and v, with u x v = n. That
		// makes the corners run anticlockwise seen from outside; swapping u and v would turn the
		// face inward and back-face culling would drop it.
		const float axes[6][3][3] = {
			{ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }, { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
			{ { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } }, { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
			{ { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
		};
		for (int face = 0; face < 6; ++face)
		{
			const auto& n = axes[face][0];
			const auto& u = axes[face][1];
			const auto& v = axes[face][2];
			// Taken before the face's corners are added, so it is the index of its first vertex:
			// face 2 starts at 8 and its triangles are 8, 9, 10 and 8, 10, 11.
			const auto base = static_cast<std::uint16_t>(vertices.size());
			const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
			for (const auto& corner : corners)
			{
				// The cube reaches 0.2 from its centre on each axis; the first corner of face 0
				// lands at (0.2, -0.2, -0.2).
				const float s = corner[0] * 0.2f, t = corner[1] * 0.2f;
				vertices.push_back({ n[0] * 0.2f + u[0] * s + v[0] * t, n[1] * 0.2f + u[1] * s + v[1] * t, n[2] * 0.2f + u[2] * s + v[2] * t,
					static_cast<std::uint8_t>(40 * face), 200, static_cast<std::uint8_t>(255 - 40 * face), 255 });
			}
			for (const int index : { 0, 1, 2, 0, 2, 3 })
			{
				indices.push_back(static_cast<std::uint16_t>(base + index));
			}
		}
		std::ofstream file(i_path, std::ios::binary);
		// The file is the two 16-bit counts (24 and 36), then the vertices, then the indices: 4 +
		// 384 + 72 = 460 bytes.
		const std::uint16_t counts[2] = { static_cast<std::uint16_t>(vertices.size()), static_cast<std::uint16_t>(indices.size()) };
		file.write(reinterpret_cast<const char*>(counts), sizeof(counts));
		file.write(reinterpret_cast<const char*>(vertices.data()), static_cast<std::streamsize>(vertices.size() * sizeof(sVertex)));
		file.write(reinterpret_cast<const char*>(indices.data()), static_cast<std::streamsize>(indices.size() * sizeof(std::uint16_t)));
	}

	bool SetUpScene()
	{
		const auto directory = std::filesystem::temp_directory_path() / "quellon-graphics-bench";
		std::filesystem::remove_all(directory);
		std::filesystem::create_directories(directory / "data");
		std::filesystem::copy(std::filesystem::path(QUELLON_SOURCE_DIR) / "data/Shaders", directory / "data/Shaders", std::filesystem::copy_options::recursive);
		// The mesh, shader and log paths are relative, so this has to come before the mesh is
		// written and the log opened.
		std::filesystem::current_path(directory);
		WriteCubeMesh("cube.mesh");
		if (Log::Initialize().IsFailure())
		{
			return false;
		}

		Platform::sWindowClass windowClass;
		windowClass.className = "QUELLON Graphics Benchmark Window Class";
		windowClass.procedure = Platform::DefaultWindowProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		s_scene.windowClass = Platform::RegisterWindowClass(windowClass);
		s_scene.window = s_scene.windowClass ? Platform::CreateWindow(s_scene.windowClass, "QUELLON Graphics Benchmark", Platform::eWindowStyle::Main,
			windowClass.instance, nullptr) : nullptr;
		if (!s_scene.window)
		{
			std::fprintf(stderr, "No window (is there an X display?)\n");
			return false;
		}
		Platform::MoveWindow(s_scene.window, 0, 0, 1280, 960, true);
		Platform::ShowWindow(s_scene.window, Platform::ShowNormal);
		Platform::sRect client;
		// The size actually granted may differ from the one asked for, so the viewport, the aspect
		// ratio and the printed size use this one.
		Platform::GetClientRect(s_scene.window, client);
		s_scene.width = client.right;
		s_scene.height = client.bottom;

		Graphics::sInitializationParameters parameters;
		parameters.mainWindow = s_scene.window;
		// Unpaced, as the plain OpenGL calls it is compared with
		parameters.framesPerSecond = 0;
		// Evaluated left to right and stopped at the first failure, so nothing is loaded unless
		// the renderer has started.
		if (Graphics::Initialize(parameters).IsFailure() || Graphics::cMesh::Load("cube.mesh", s_scene.mesh).IsFailure()
			|| Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", s_scene.effect).IsFailure())
		{
			std::fprintf(stderr, "The renderer couldn't start; see %s/quellon.log\n", directory.c_str());
			return false;
		}
		glViewport(0, 0, s_scene.width, s_scene.height);
		const Math::cMatrix4x4 cameraToWorld(Math::cQuaternion(), Math::sVector3{ 0.0f, 0.0f, 6.0f });
		s_scene.worldToCamera = Math::cMatrix4x4::CreateWorldToCamera(cameraToWorld);
		s_scene.projection = Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f,
			static_cast<float>(s_scene.width) / static_cast<float>(s_scene.height), 0.1f, 100.0f);
		for (int i = 0; i < DrawCallCount; ++i)
		{
			auto& body = s_scene.bodies[i];
			// Centres the grid on the origin: i = 0 gives (-1.8, -1.25), and i = 41, column 6 of
			// row 5, gives (1.8, 1.25).
			body.position = { static_cast<float>(i % 7) * 0.6f - 1.8f, static_cast<float>(i / 7) * 0.5f - 1.25f, 0.0f };
			body.orientation = Math::cQuaternion(0.3f * static_cast<float>(i), Math::sVector3{ 0.3f, 1.0f, 0.2f });
			// Predicted zero seconds ahead, the same offset EngineFrame passes to SubmitDraw, so
			// both loops pose the cubes alike.
			s_scene.transforms[i] = body.PredictTransform(0.0f);
		}
		return true;
	}

	// Plays both threads' parts in turn: take the slot, fill the frame, signal it, and only then
	// render. With one thread, nobody else could signal a frame that RenderFrame was asked for too
	// early.
	void EngineFrame()
	{
		Graphics::WaitForSubmitSlot(0);
		Graphics::SetClearColor(0.1f, 0.1f, 0.15f);
		Graphics::SetCamera(s_scene.worldToCamera, s_scene.projection);
		for (const auto& body : s_scene.bodies)
		{
			Graphics::SubmitDraw(body, s_scene.mesh, s_scene.effect, 0.0f);
		}
		Graphics::SetElapsedTime(1.0f, 1.0f);
		Graphics::SignalFrameSubmitted();
		Graphics::RenderFrame();
	}

	// The same OpenGL calls in the same order, from plain data
	struct sBareFrameConstants
	{
		Math::cMatrix4x4 worldToCamera, projection;
		float times[4] = { 1.0f, 1.0f, 0.0f, 0.0f };
	};
	sBareFrameConstants s_bareConstants;

	// Borrows the engine's constant buffers, program, vertex array and device context, so it can
	// only run after SetUpScene has succeeded.
	void BareFrame()
	{
		using namespace Graphics;
		glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		// glClear obeys the depth mask; with depth writes off, the depth clear below would do
		// nothing.
		glDepthMask(GL_TRUE);
		glClearDepth(1.0);
		glClear(GL_DEPTH_BUFFER_BIT);
		Graphics::glBindBuffer(GL_UNIFORM_BUFFER, frameConstantBuffer.GetBufferId());
		Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(s_bareConstants), &s_bareConstants);
		const GLuint program = s_scene.effect->GetProgram();
		const GLuint vertexArray = s_scene.mesh->GetVertexArray();
		const GLsizei indexCount = s_scene.mesh->GetIndexCount();
		for (const auto& transform : s_scene.transforms)
		{
			// Only the transform changes between draws. The bindings and state are still set again
			// for each one, because moving them out of the loop would leave fewer calls than the
			// engine is compared against.
			Graphics::glBindBuffer(GL_UNIFORM_BUFFER, drawConstantBuffer.GetBufferId());
			Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(transform), &transform);
			Graphics::glUseProgram(program);
			glDisable(GL_BLEND);
			glEnable(GL_DEPTH_TEST);
			glDepthFunc(GL_LESS);
			glDepthMask(GL_TRUE);
			glEnable(GL_CULL_FACE);
			glFrontFace(GL_CCW);
			Graphics::glBindVertexArray(vertexArray);
			glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
		}
		Platform::SwapBuffers(renderingContext.deviceContext);
	}

	template <void (*tFrame)(), sMeasurement* tResult>
	void MeasureFrames(benchmark::State& io_state)
	{
		for (int i = 0; i < WarmUpFrames; ++i)
		{
			tFrame();
		}
		// Waits for the warm-up frames to finish on the GPU, so their leftover work isn't charged
		// to the measured ones.
		glFinish();
		std::uint64_t frames = 0;
		s_allocationCount = 0;
		s_isCounting = true;
		const auto start = std::chrono::steady_clock::now();
		for (auto _ : io_state)
		{
			tFrame();
			++frames;
		}
		// The clock stops only once the GPU has finished every measured frame, not when the last
		// call was queued.
		glFinish();
		const auto end = std::chrono::steady_clock::now();
		s_isCounting = false;
		// Total time over frames: 500 frames in 2 s give 0.004 s. The library may call this
		// function several times with different iteration counts, and each call overwrites the
		// result.
		tResult->secondsPerFrame = std::chrono::duration<double>(end - start).count() / static_cast<double>(frames);
		tResult->allocationsPerFrame = static_cast<double>(s_allocationCount.load()) / static_cast<double>(frames);
		// Set after counting has stopped, since adding a counter can itself allocate.
		io_state.counters["allocations_per_frame"] = tResult->allocationsPerFrame;
	}

	void BM_FrameThroughTheEngine(benchmark::State& io_state)
	{
		MeasureFrames<EngineFrame, &s_engine>(io_state);
	}
	void BM_FrameWithBareOpenGl(benchmark::State& io_state)
	{
		MeasureFrames<BareFrame, &s_bare>(io_state);
	}
	// Benchmarks run in the order they are registered, bare first. Real time is used because
	// waiting for the GPU or the swap takes little processor time.
	BENCHMARK(BM_FrameWithBareOpenGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
	BENCHMARK(BM_FrameThroughTheEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}

int main(int i_argumentCount, char** i_arguments)
{
	// Takes the library's own flags, such as a filter, out of the arguments.
	benchmark::Initialize(&i_argumentCount, i_arguments);
	if (!SetUpScene())
	{
		return 1;
	}
	// The first frames of a new window pay for shader compiles and buffer set-up in the driver;
	// neither measurement should carry them
	for (int i = 0; i < 200; ++i)
	{
		// Alternates the two loops so that both have run 200 times before either is measured.
		BareFrame();
		EngineFrame();
	}
	benchmark::RunSpecifiedBenchmarks();
	// A filter can leave one benchmark out; its time is then zero and there is no ratio to print.
	if ((s_engine.secondsPerFrame > 0.0) && (s_bare.secondsPerFrame > 0.0))
	{
		std::printf("Client area %d x %d, %d draw calls per frame\n", s_scene.width, s_scene.height, DrawCallCount);
		std::printf("Frame time through the engine / bare OpenGL: %.4f (goal at most 1.05)\n", s_engine.secondsPerFrame / s_bare.secondsPerFrame);
		std::printf("Heap allocations per frame after warm-up: engine %.3f, bare %.3f (the whole process, driver included)\n",
			s_engine.allocationsPerFrame, s_bare.allocationsPerFrame);
	}
	// The references go back before CleanUp, while the renderer they were loaded through is still
	// up.
	s_scene.mesh->Release();
	s_scene.effect->Release();
	Graphics::CleanUp();
	benchmark::Shutdown();
	return 0;
}

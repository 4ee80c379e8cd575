// Input latency of the real game: from the moment a key goes down to the first presented frame that
// shows its effect, in frames and in milliseconds, beside a bare program as the limit.
//
// The game runs through the program's own Application::Run (InitializeAll, the application loop
// thread, the message loop that renders on this thread); the only additions are Run's hook after
// each presented frame, which reads a few pixels where the pressed row's first entry stands, and a
// thread that presses real keys through XTEST at random moments. Mesa's software renderer presents
// by copying the back buffer into the window and leaves the back buffer as it was until the next
// frame clears it, so those pixels are read from the back buffer right after the swap (its front
// buffer reads back as black). In Free, J puts a light attack there and Backspace clears it, so each
// press has its own visible effect.
//
// The limit is a bare program on one thread: it reads the keyboard's raw XInput 2 events, draws the
// board's meshes, swaps, and shows each press by its clear colour.
//
// Each figure comes from a process of its own (settings are read once per process), at 60 frames a
// second and unpaced (frameRate = 0), the game and the bare program in turn:
//
//   quellon_latency_bench [presses]   (default 40; needs an X display)

#include "Engine/Application/Run.h"
#include "Engine/Application/iApplication.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/ConstantBuffers.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderingContext.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/Window.h"
#include "Game/Board/BoardMeshes.h"
#include "Game/Resources/Icons.h"
#include "Game/cPelkoGame.h"
#include "tests/Support/X11Session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon;
	using tClock = std::chrono::steady_clock;

	constexpr int BlockSize = 8;

	// Shared between the key source and the frames
	std::atomic<bool> s_isPressPending = false;
	std::atomic<bool> s_isPressSeen = false;
	std::atomic<bool> s_isEntryExpected = false;
	std::atomic<bool> s_isDone = false;
	std::atomic<tClock::duration::rep> s_keyDownAt = 0;    // tClock's ticks since its epoch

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

	// J and Backspace in turn (J shows, Backspace takes away), each at a random moment of a frame,
	// held until its effect was presented; then Escape ends the program the way a user does
	void PressKeys(const int i_pressCount)
	{
		TestSupport::cX11Session x11;
		std::mt19937 random(12345);
		std::uniform_int_distribution<int> pause(60, 160);
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		for (int i = 0; (i < i_pressCount + 1) && x11.IsOpen(); ++i)
		{
			const bool isJ = (i % 2) == 0;
			const std::int32_t key = isJ ? 'J' : Platform::VirtualKeys::Back;
			std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
			s_isPressSeen = false;
			s_isEntryExpected = isJ;
			s_keyDownAt = tClock::now().time_since_epoch().count();
			s_isPressPending = true;
			x11.PressKey(key);
			const auto giveUpAt = tClock::now() + std::chrono::seconds(5);
			while (!s_isPressSeen && (tClock::now() < giveUpAt))
			{
				std::this_thread::sleep_for(std::chrono::microseconds(200));
			}
			s_isPressPending = false;
			x11.ReleaseKey(key);
		}
		s_isDone = true;
		x11.PressKey(Platform::VirtualKeys::Escape);
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		x11.ReleaseKey(Platform::VirtualKeys::Escape);
	}

	// What the frames showed, counted the same way for both programs
	struct sMeasurement
	{
		std::vector<double> milliseconds, frames;
		std::uint64_t swapCount = 0, framesSinceKeyDown = 0;
		bool isFirstPress = true;
		tClock::time_point start = tClock::now();

		// After each presented frame, with whether the frame shows the state of the last press
		void OnFramePresented(const bool i_showsEntry)
		{
			++swapCount;
			const auto presentedAt = tClock::now();
			const tClock::time_point keyDownAt{ tClock::duration(s_keyDownAt.load()) };
			if (!s_isPressPending || s_isPressSeen || (presentedAt < keyDownAt))
			{
				framesSinceKeyDown = 0;
				return;
			}
			++framesSinceKeyDown;
			if (i_showsEntry == s_isEntryExpected)
			{
				// The first press also pays for the status line and the first reading's set-up
				if (!isFirstPress)
				{
					milliseconds.push_back(std::chrono::duration<double, std::milli>(presentedAt - keyDownAt).count());
					frames.push_back(static_cast<double>(framesSinceKeyDown));
				}
				isFirstPress = false;
				s_isPressSeen = true;
			}
		}

		int Print(const char* const i_program, const int i_frameRate) const
		{
			if (milliseconds.empty())
			{
				std::fprintf(stderr, "%s: no press was seen\n", i_program);
				return 1;
			}
			const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
			const double framePeriod = 1000.0 * seconds / static_cast<double>(swapCount);
			std::printf("%-12s frameRate %-4d %3zu presses, %6.1f frames/s: presented frames median %.1f (%.0f to %.0f), ms median %6.2f (%.2f to %.2f), "
						"%.2f frame periods\n",
				i_program, i_frameRate, milliseconds.size(), 1000.0 / framePeriod, Median(frames), *std::min_element(frames.begin(), frames.end()),
				*std::max_element(frames.begin(), frames.end()), Median(milliseconds), *std::min_element(milliseconds.begin(), milliseconds.end()),
				*std::max_element(milliseconds.begin(), milliseconds.end()), Median(milliseconds) / framePeriod);
			std::fflush(stdout);
			return 0;
		}
	};

	// Where the world point lands in the window, in pixels from the bottom left, seen by the game's
	// camera at (0.2, 1, 10) looking along -z with a vertical field of view of pi/4
	void ProjectToPixel(const float i_x, const float i_y, const int i_width, const int i_height, int& o_x, int& o_y)
	{
		const float cameraX = i_x - 0.2f, cameraY = i_y - 1.0f, depth = 10.0f;
		const float focal = 1.0f / std::tan(std::numbers::pi_v<float> / 8.0f);
		const float aspect = static_cast<float>(i_width) / static_cast<float>(i_height);
		const float ndcX = (cameraX / depth) * focal / aspect;
		const float ndcY = (cameraY / depth) * focal;
		o_x = static_cast<int>((ndcX + 1.0f) * 0.5f * static_cast<float>(i_width));
		o_y = static_cast<int>((ndcY + 1.0f) * 0.5f * static_cast<float>(i_height));
	}

	// Whether any pixel of the block differs from the colour by more than a little
	bool DiffersFrom(const std::uint8_t* const i_block, const int i_red, const int i_green, const int i_blue)
	{
		bool differs = false;
		for (int pixel = 0; pixel < BlockSize * BlockSize; ++pixel)
		{
			const std::uint8_t* const rgba = i_block + 4 * pixel;
			differs = differs || (std::abs(rgba[0] - i_red) + std::abs(rgba[1] - i_green) + std::abs(rgba[2] - i_blue) > 24);
		}
		return differs;
	}

	// The game through the program's own Run, with the frame rate from its settings.ini
	class cLatencyGame : public cPelkoGame {};

	struct sGameRun
	{
		cLatencyGame* game = nullptr;
		sMeasurement measurement;
		int pressCount = 0;
		int blockX = 0, blockY = 0;
		bool isStarted = false;
		std::thread keySource;
	};

	void AfterEachGameFrame(void* const io_context)
	{
		auto& run = *static_cast<sGameRun*>(io_context);
		if (!run.isStarted)
		{
			run.isStarted = true;
			ProjectToPixel(-2.2f, 2.2f, run.game->GetResolutionWidth(), run.game->GetResolutionHeight(), run.blockX, run.blockY);
			run.blockX -= BlockSize / 2;
			run.blockY -= BlockSize / 2;
			glReadBuffer(GL_BACK);
			run.keySource = std::thread(PressKeys, run.pressCount);
			run.measurement.start = tClock::now();
		}
		std::uint8_t block[BlockSize * BlockSize * 4] = {};
		glReadPixels(run.blockX, run.blockY, BlockSize, BlockSize, GL_RGBA, GL_UNSIGNED_BYTE, block);
		// The background is the clear colour (20, 26, 41); the entry's mesh is not
		run.measurement.OnFramePresented(DiffersFrom(block, 20, 26, 41));
	}

	int RunGame(const int i_pressCount, const int i_frameRate)
	{
		{
			std::ofstream settings("settings.ini");
			settings << "frameRate = " << i_frameRate << "\n";
			if (!settings.flush())
			{
				std::fprintf(stderr, "settings.ini couldn't be written\n");
				return 1;
			}
		}
		Platform::SetIconResources(Resources::iconGroups, Resources::iconGroupCount);
		Application::sStartupArguments arguments;
		arguments.instance = Platform::GetProgramInstance();
		arguments.showCommand = Platform::ShowNormal;
		cLatencyGame game;
		sGameRun run;
		run.game = &game;
		run.pressCount = i_pressCount;
		const std::int32_t exitCode = Application::Run(game, arguments, AfterEachGameFrame, &run);
		if (run.keySource.joinable())
		{
			run.keySource.join();
		}
		if ((exitCode != 0) || !s_isDone)
		{
			std::fprintf(stderr, "The game ended with %d%s; see its quellon.log\n", exitCode, s_isDone ? "" : " before the presses did");
			return 1;
		}
		return run.measurement.Print("game", i_frameRate);
	}

	// The limit: one thread reads the keyboard's raw events and draws, and every press flips the
	// clear colour
	int RunBare(const int i_pressCount, const int i_frameRate)
	{
		if (Log::Initialize().IsFailure())
		{
			return 1;
		}
		Platform::sWindowClass windowClass;
		windowClass.className = "QUELLON Latency Limit Window Class";
		windowClass.procedure = Platform::DefaultWindowProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
		const Platform::tWindow window = atom ? Platform::CreateWindow(atom, "QUELLON Latency Limit", Platform::eWindowStyle::Main, windowClass.instance, nullptr)
											  : nullptr;
		if (!window)
		{
			std::fprintf(stderr, "No window (is there an X display?)\n");
			return 1;
		}
		constexpr int width = 1280, height = 960;
		Platform::MoveWindow(window, 0, 0, width, height, true);
		Platform::ShowWindow(window, Platform::ShowNormal);
		Graphics::sInitializationParameters parameters;
		parameters.mainWindow = window;
		parameters.instance = windowClass.instance;
		// The pace below is the program's own
		parameters.framesPerSecond = 0;
		if (Graphics::Initialize(parameters).IsFailure())
		{
			return 1;
		}

		// The keyboard's raw events, whatever window has the focus
		Display* const display = XOpenDisplay(nullptr);
		int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
		if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error) || (XIQueryVersion(display, &major, &minor) != Success))
		{
			std::fprintf(stderr, "No XInput 2 on the display\n");
			return 1;
		}
		unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
		XISetMask(mask, XI_RawKeyPress);
		XIEventMask eventMask{ XIAllMasterDevices, static_cast<int>(sizeof(mask)), mask };
		XISelectEvents(display, DefaultRootWindow(display), &eventMask, 1);
		XFlush(display);
		const int escapeCode = XKeysymToKeycode(display, 0xff1b);

		constexpr std::size_t MeshCount = BoardMeshCount;
		Graphics::cMesh* meshes[MeshCount] = {};
		Graphics::cEffect* standard = nullptr;
		if (Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", standard).IsFailure())
		{
			return 1;
		}
		for (std::size_t i = 0; i < MeshCount; ++i)
		{
			if (Graphics::cMesh::Load(BoardMeshPaths[i], meshes[i]).IsFailure())
			{
				return 1;
			}
		}
		struct
		{
			Math::cMatrix4x4 worldToCamera, projection;
			float times[4] = {};
		} frameConstants;
		const Math::cMatrix4x4 cameraToWorld(Math::cQuaternion(), Math::sVector3{ 0.0f, 0.0f, 10.0f });
		frameConstants.worldToCamera = Math::cMatrix4x4::CreateWorldToCamera(cameraToWorld);
		frameConstants.projection = Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f, 1280.0f / 960.0f, 0.1f, 100.0f);
		Math::cMatrix4x4 transforms[MeshCount];
		for (std::size_t i = 0; i < MeshCount; ++i)
		{
			transforms[i] = Math::cMatrix4x4(Math::cQuaternion(), Math::sVector3{ static_cast<float>(i % 6) * 1.5f - 3.75f, static_cast<float>(i / 6) * 1.5f - 1.5f, 0.0f });
		}
		glViewport(0, 0, width, height);
		glEnable(GL_DEPTH_TEST);
		glEnable(GL_CULL_FACE);
		Graphics::glUseProgram(standard->GetProgram());
		glReadBuffer(GL_BACK);

		sMeasurement measurement;
		std::thread keySource(PressKeys, i_pressCount);
		const auto period = (i_frameRate > 0) ? std::chrono::nanoseconds(1000000000 / i_frameRate) : std::chrono::nanoseconds(0);
		auto nextFrameAt = tClock::now();
		bool isLit = false, isRunning = true;
		while (isRunning)
		{
			if (period.count() != 0)
			{
				std::this_thread::sleep_until(nextFrameAt);
				nextFrameAt = std::max(nextFrameAt + period, tClock::now());
			}
			while (XPending(display) > 0)
			{
				XEvent xEvent;
				XNextEvent(display, &xEvent);
				if ((xEvent.xcookie.type == GenericEvent) && (xEvent.xcookie.extension == opcode) && XGetEventData(display, &xEvent.xcookie))
				{
					if (xEvent.xcookie.evtype == XI_RawKeyPress)
					{
						const auto& raw = *static_cast<const XIRawEvent*>(xEvent.xcookie.data);
						if (raw.detail == escapeCode)
						{
							isRunning = false;
						}
						else
						{
							isLit = !isLit;
						}
					}
					XFreeEventData(display, &xEvent.xcookie);
				}
			}
			Platform::sMessage message;
			while (Platform::PeekMessage(message))
			{
				Platform::DispatchMessage(message);
			}
			// The game's clear colour, or a bright one while the last press was J's
			if (isLit)
			{
				glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
			}
			else
			{
				glClearColor(20.0f / 255.0f, 26.0f / 255.0f, 41.0f / 255.0f, 1.0f);
			}
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
			Graphics::glBindBuffer(GL_UNIFORM_BUFFER, Graphics::frameConstantBuffer.GetBufferId());
			Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(frameConstants), &frameConstants);
			Graphics::glBindBuffer(GL_UNIFORM_BUFFER, Graphics::drawConstantBuffer.GetBufferId());
			for (std::size_t i = 0; i < MeshCount; ++i)
			{
				Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(transforms[i]), &transforms[i]);
				Graphics::glBindVertexArray(meshes[i]->GetVertexArray());
				glDrawElements(GL_TRIANGLES, meshes[i]->GetIndexCount(), GL_UNSIGNED_SHORT, nullptr);
			}
			Platform::SwapBuffers(Graphics::renderingContext.deviceContext);
			// A corner that no mesh covers
			std::uint8_t block[BlockSize * BlockSize * 4] = {};
			glReadPixels(4, 4, BlockSize, BlockSize, GL_RGBA, GL_UNSIGNED_BYTE, block);
			measurement.OnFramePresented(DiffersFrom(block, 20, 26, 41));
		}
		keySource.join();
		for (auto* const mesh : meshes)
		{
			mesh->Release();
		}
		standard->Release();
		XCloseDisplay(display);
		Graphics::CleanUp();
		Platform::DestroyWindow(window);
		Platform::UnregisterWindowClass(atom, windowClass.instance);
		Log::CleanUp();
		return measurement.Print("bare program", i_frameRate);
	}
}

int main(const int i_argumentCount, char** const i_arguments)
{
	// A run of its own: --game=RATE or --bare=RATE, then the presses
	if ((i_argumentCount > 2) && ((std::string(i_arguments[1]).rfind("--game=", 0) == 0) || (std::string(i_arguments[1]).rfind("--bare=", 0) == 0)))
	{
		const std::string option = i_arguments[1];
		const int frameRate = std::atoi(option.c_str() + 7);
		const int pressCount = std::max(2, std::atoi(i_arguments[2]));
		const auto directory = std::filesystem::temp_directory_path() / ("quellon-latency-bench-" + std::to_string(tClock::now().time_since_epoch().count()));
		std::filesystem::create_directories(directory);
		std::filesystem::create_directory_symlink(std::filesystem::path(QUELLON_SOURCE_DIR) / "data", directory / "data");
		std::filesystem::current_path(directory);
		return (option[2] == 'g') ? RunGame(pressCount, frameRate) : RunBare(pressCount, frameRate);
	}

	const int pressCount = (i_argumentCount > 1) ? std::max(2, std::atoi(i_arguments[1])) : 40;
	std::printf("Input latency, key down (XTEST) to the first presented frame that shows it, %d presses each (J and Backspace in turn, at "
				"random moments); goal: median at most 2 presented frames\n",
		pressCount);
	std::fflush(stdout);
	const std::string self = std::filesystem::canonical("/proc/self/exe").string();
	int failures = 0;
	for (const int frameRate : { 60, 0 })
	{
		for (const char* const program : { "--game=", "--bare=" })
		{
			const std::string command = "'" + self + "' " + program + std::to_string(frameRate) + " " + std::to_string(pressCount);
			if (std::system(command.c_str()) != 0)
			{
				++failures;
			}
		}
	}
	return (failures == 0) ? 0 : 1;
}

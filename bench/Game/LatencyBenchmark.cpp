// Input latency of the real game: from the moment a key goes down to the first presented frame that
// shows its effect on the board, in frames and in milliseconds.
//
// The game runs as the program runs it (InitializeAll, the application loop thread, and on this
// thread the message loop that renders whenever no message waits); the only additions are on this
// side of the program: a thread that presses real keys through XTEST at random moments (the key
// source), and after each presented frame a read of a few pixels where the pressed row's first entry
// stands. Mesa's software renderer presents by copying the back buffer into the window and leaves the
// back buffer as it was until the next frame clears it, so those pixels are read from the back buffer
// right after the swap (its front buffer reads back as black). In Free, J puts a light attack there and Backspace clears it, so
// each press has its own visible effect.
//
//   quellon_latency_bench [presses]   (default 40; needs an X display)

#include "Engine/Application/iApplication.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/Window.h"
#include "Game/Resources/Icons.h"
#include "Game/cPelkoGame.h"
#include "tests/Support/X11Session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon;
	using tClock = std::chrono::steady_clock;

	// The game with the client size it was given, for the projection below
	class cLatencyGame : public cPelkoGame
	{
	public:
		std::uint16_t GetResolutionWidth() const { return windowResolutionWidth; }
		std::uint16_t GetResolutionHeight() const { return windowResolutionHeight; }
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

	constexpr int BlockSize = 8;

	struct sPress
	{
		std::int32_t key = 0;
		bool isEntryShownAfter = false;
	};

	// Shared between the key source and the render loop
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
}

int main(const int i_argumentCount, char** const i_arguments)
{
	const int pressCount = (i_argumentCount > 1) ? std::max(2, std::atoi(i_arguments[1])) : 40;

	const auto directory = std::filesystem::temp_directory_path() / ("quellon-latency-bench-" + std::to_string(tClock::now().time_since_epoch().count()));
	std::filesystem::create_directories(directory);
	std::filesystem::create_directory_symlink(std::filesystem::path(QUELLON_SOURCE_DIR) / "data", directory / "data");
	std::filesystem::current_path(directory);

	Platform::SetIconResources(Resources::iconGroups, Resources::iconGroupCount);
	Application::sStartupArguments arguments;
	arguments.instance = Platform::GetProgramInstance();
	arguments.showCommand = Platform::ShowNormal;
	cLatencyGame game;
	if (game.InitializeAll(arguments).IsFailure())
	{
		std::fprintf(stderr, "The game couldn't start (is there an X display?); see %s/quellon.log\n", directory.c_str());
		game.CleanUpAll();
		return 1;
	}
	const int width = game.GetResolutionWidth(), height = game.GetResolutionHeight();
	int blockX = 0, blockY = 0;
	ProjectToPixel(-2.2f, 2.2f, width, height, blockX, blockY);
	blockX -= BlockSize / 2;
	blockY -= BlockSize / 2;

	// The key source: J and Backspace in turn, each at a random moment of a frame, held until its
	// effect was presented; then Escape ends the program the way a user does
	std::vector<double> milliseconds, frames;
	std::thread keySource([&] {
		TestSupport::cX11Session x11;
		std::mt19937 random(12345);
		std::uniform_int_distribution<int> pause(60, 160);
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		for (int i = 0; (i < pressCount + 1) && x11.IsOpen(); ++i)
		{
			const sPress press = ((i % 2) == 0) ? sPress{ 'J', true } : sPress{ Platform::VirtualKeys::Back, false };
			std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
			s_isPressSeen = false;
			s_isEntryExpected = press.isEntryShownAfter;
			s_keyDownAt = tClock::now().time_since_epoch().count();
			s_isPressPending = true;
			x11.PressKey(press.key);
			const auto giveUpAt = tClock::now() + std::chrono::seconds(5);
			while (!s_isPressSeen && (tClock::now() < giveUpAt))
			{
				std::this_thread::sleep_for(std::chrono::microseconds(200));
			}
			s_isPressPending = false;
			x11.ReleaseKey(press.key);
		}
		s_isDone = true;
		x11.PressKey(Platform::VirtualKeys::Escape);
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		x11.ReleaseKey(Platform::VirtualKeys::Escape);
	});

	// The program's message loop, with a look at each presented frame
	std::uint64_t swapCount = 0, framesSinceKeyDown = 0;
	bool isFirstPress = true;
	const auto start = tClock::now();
	std::int32_t exitCode = 0;
	std::uint8_t block[BlockSize * BlockSize * 4] = {};
	glReadBuffer(GL_BACK);
	Platform::sMessage message;
	while (true)
	{
		if (Platform::PeekMessage(message))
		{
			Platform::TranslateMessage(message);
			Platform::DispatchMessage(message);
			if (message.message == Platform::Messages::Quit)
			{
				exitCode = static_cast<std::int32_t>(static_cast<std::intptr_t>(message.wParam));
				break;
			}
			continue;
		}
		Graphics::RenderFrame();
		++swapCount;
		glReadPixels(blockX, blockY, BlockSize, BlockSize, GL_RGBA, GL_UNSIGNED_BYTE, block);
		const auto presentedAt = tClock::now();
		const tClock::time_point keyDownAt{ tClock::duration(s_keyDownAt.load()) };
		if (!s_isPressPending || s_isPressSeen || (presentedAt < keyDownAt))
		{
			framesSinceKeyDown = 0;
			continue;
		}
		++framesSinceKeyDown;
		// The background is the clear colour (20, 26, 41); the entry's mesh is not
		bool isEntryShown = false;
		for (int pixel = 0; pixel < BlockSize * BlockSize; ++pixel)
		{
			const std::uint8_t* const rgba = block + 4 * pixel;
			isEntryShown = isEntryShown || (std::abs(rgba[0] - 20) + std::abs(rgba[1] - 26) + std::abs(rgba[2] - 41) > 24);
		}
		if (isEntryShown == s_isEntryExpected)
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
	const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
	keySource.join();
	game.CleanUpAll();

	if (milliseconds.empty())
	{
		std::fprintf(stderr, "No press was seen on the board\n");
		return 1;
	}
	const double framePeriod = 1000.0 * seconds / static_cast<double>(swapCount);
	std::sort(frames.begin(), frames.end());
	std::printf("Input latency over %zu presses (J and Backspace in turn, at random moments), %llu frames at %.2f ms each (%.1f per second):\n",
		milliseconds.size(), static_cast<unsigned long long>(swapCount), framePeriod, 1000.0 / framePeriod);
	std::printf("  presented frames from key down to the first that shows it: median %.1f, from %.0f to %.0f (goal at most 2)\n", Median(frames),
		frames.front(), frames.back());
	std::printf("  milliseconds: median %.2f, from %.2f to %.2f; in frame periods: median %.2f\n", Median(milliseconds),
		*std::min_element(milliseconds.begin(), milliseconds.end()), *std::max_element(milliseconds.begin(), milliseconds.end()),
		Median(milliseconds) / framePeriod);
	std::printf("  exit code %d%s\n", exitCode, s_isDone ? "" : " (the program ended before the presses did)");
	return 0;
}

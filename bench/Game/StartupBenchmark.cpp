// Start-up and shutdown of the real program against the bare program, alternating in one run so the
// noise of a shared machine falls on both:
// - start-up: from the start of the process to the first presented frame, seen as the frame's clear
//   colour in a corner of the window, read back from the server over and over (one reading's time is
//   the resolution, and is printed);
// - shutdown: from Escape going down (XTEST) to the end of the process, after a second of running.
// The real program runs a settings.ini, so Lua is part of its start-up.
//
//   quellon_startup_bench [rounds]
#include "tests/Support/EndToEnd.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon::TestSupport;
	using tClock = std::chrono::steady_clock;

	struct sRun
	{
		double startupMilliseconds = -1.0, shutdownMilliseconds = -1.0, readBackMilliseconds = 0.0;
		int exitCode = -1;
	};

	// The clear colour that both programs use (0.08, 0.1, 0.16) in a 16 x 16 block of the window's
	// corner, read straight from the server: a whole-window read-back is far too slow to time with
	bool ShowsClearColor(Display* const i_display, const tWindowId i_window)
	{
		XImage* const image = XGetImage(i_display, i_window, 0, 0, 16, 16, AllPlanes, ZPixmap);
		if (!image)
		{
			return false;
		}
		int matching = 0;
		for (int y = 0; y < 16; ++y)
		{
			for (int x = 0; x < 16; ++x)
			{
				const unsigned long pixel = XGetPixel(image, x, y);
				const int red = static_cast<int>((pixel >> 16) & 0xFF), green = static_cast<int>((pixel >> 8) & 0xFF), blue = static_cast<int>(pixel & 0xFF);
				matching += ((std::abs(red - 20) <= 2) && (std::abs(green - 26) <= 2) && (std::abs(blue - 41) <= 2)) ? 1 : 0;
			}
		}
		XDestroyImage(image);
		return matching == 256;
	}

	double Milliseconds(const tClock::duration i_duration)
	{
		return std::chrono::duration<double, std::milli>(i_duration).count();
	}

	sRun Measure(const std::string& i_program, const std::string& i_className)
	{
		sRun run;
		cTemporaryDirectory directory;
		if (!LinkDataDirectory(directory.GetPath()))
		{
			return run;
		}
		std::ofstream(directory.GetPath() + "/settings.ini") << "resolutionWidth = 1280\nresolutionHeight = 960\nframeRate = 0\n";
		cX11Session x11;
		cChildProcess program;
		const auto start = tClock::now();
		if (!program.Start(i_program, directory.GetPath()))
		{
			std::fprintf(stderr, "%s\n", program.GetStartError().c_str());
			return run;
		}
		const tWindowId window = x11.WaitForWindowByClass(i_className, 20000);
		if (window == 0)
		{
			return run;
		}
		Display* const display = XOpenDisplay(nullptr);
		if (!display)
		{
			return run;
		}
		// A window not yet mapped fails the read (an X error), so errors are expected for a while
		XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
		int readCount = 0;
		tClock::duration readTime{};
		while (Milliseconds(tClock::now() - start) < 20000.0)
		{
			const auto before = tClock::now();
			const bool isShown = ShowsClearColor(display, window);
			readTime += tClock::now() - before;
			++readCount;
			if (isShown)
			{
				run.startupMilliseconds = Milliseconds(tClock::now() - start);
				break;
			}
		}
		run.readBackMilliseconds = Milliseconds(readTime) / readCount;
		XCloseDisplay(display);

		std::this_thread::sleep_for(std::chrono::seconds(1));
		x11.LockInput();
		const auto escape = tClock::now();
		x11.PressKey(0x1B);
		if (program.WaitForExit(10000))
		{
			run.shutdownMilliseconds = Milliseconds(tClock::now() - escape);
			run.exitCode = program.GetExitCode();
		}
		x11.ReleaseKey(0x1B);
		x11.ReleaseInput();
		return run;
	}

	double Median(std::vector<double> i_values)
	{
		std::sort(i_values.begin(), i_values.end());
		return i_values.empty() ? -1.0 : i_values[i_values.size() / 2];
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	const int rounds = (i_argumentCount > 1) ? std::max(1, std::atoi(i_arguments[1])) : 5;
	std::string error;
	if (!EnsureDisplay(&error))
	{
		std::fprintf(stderr, "No display: %s\n", error.c_str());
		return 1;
	}
	const std::string game = GetProgramPath();
	const std::string bare = game.substr(0, game.find_last_of('/') + 1) + "quellon_bare_program";
	std::vector<double> gameStartups, bareStartups, gameShutdowns, bareShutdowns, startupRatios;
	for (int round = 0; round < rounds; ++round)
	{
		const sRun bareRun = Measure(bare, "QUELLON Bare Program Window Class");
		const sRun gameRun = Measure(game, "Pelko's QUELLON Game Main Window Class");
		std::printf("round %d: start-up game %.1f ms, bare %.1f ms; shutdown game %.1f ms (exit %d), bare %.1f ms (exit %d); read-back %.1f ms\n", round + 1,
			gameRun.startupMilliseconds, bareRun.startupMilliseconds, gameRun.shutdownMilliseconds, gameRun.exitCode, bareRun.shutdownMilliseconds,
			bareRun.exitCode, gameRun.readBackMilliseconds);
		gameStartups.push_back(gameRun.startupMilliseconds);
		bareStartups.push_back(bareRun.startupMilliseconds);
		gameShutdowns.push_back(gameRun.shutdownMilliseconds);
		bareShutdowns.push_back(bareRun.shutdownMilliseconds);
		if ((gameRun.startupMilliseconds > 0.0) && (bareRun.startupMilliseconds > 0.0))
		{
			startupRatios.push_back(gameRun.startupMilliseconds / bareRun.startupMilliseconds);
		}
	}
	const double gameStartup = Median(gameStartups), bareStartup = Median(bareStartups);
	std::printf("Medians of %d rounds: start-up game %.1f ms, bare %.1f ms, ratio %.3f (goal at most 1.2)\n", rounds, gameStartup, bareStartup,
		gameStartup / bareStartup);
	if (!startupRatios.empty())
	{
		std::sort(startupRatios.begin(), startupRatios.end());
		std::printf("Start-up ratio of each round's pair (game after bare): median %.3f, from %.3f to %.3f\n", Median(startupRatios), startupRatios.front(),
			startupRatios.back());
	}
	std::printf("Shutdown from Escape to exit: game %.1f ms (goal below 100 ms), bare %.1f ms\n", Median(gameShutdowns), Median(bareShutdowns));
	return 0;
}

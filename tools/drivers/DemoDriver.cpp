// Plays a short scripted session of the game on an X display through XTEST, narrating each step and
// saving a screenshot after it, so the demo can be watched on a server without a screen.
//
//     quellon-demo <program> <working directory> <screenshot directory>
//
// The working directory must hold (or link) data/. Exits with the program's exit code, or 2 when
// the session couldn't be played.

#include "tests/Support/EndToEnd.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
	using namespace quellon::TestSupport;

	// WaitForWindowByClass looks for this as the class part of WM_CLASS. SoakDriver.cpp holds the
	// same text, so a change to the game's window class has to reach both.
	constexpr const char* WindowClass = "Pelko's QUELLON Game Main Window Class";
	constexpr std::int32_t Escape = 0x1B, Enter = 0x0D, Backspace = 0x08, Space = 0x20;

	void Pause(const std::uint32_t i_milliseconds)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(i_milliseconds));
	}

	// What the script's steps share. The window and the directory must be set before the first
	// Screenshot, which reads both.
	struct sSession
	{
		// The first key tapped takes the display's input lock, and this member holds it until the
		// session goes at the end of main, so tests running in parallel can't mix their keys into
		// the demo.
		cX11Session x11;
		tWindowId window = 0;
		std::string screenshotDirectory;
		int screenshotCount = 0;

		void Say(const char* i_text) const
		{
			std::printf("  %s\n", i_text);
			// Output to a pipe or a file is buffered in blocks; without the flush the narration
			// would lag behind the picture.
			std::fflush(stdout);
		}

		// Keys as the user would type them, with a short pause between them
		void Type(const char* i_keys, const std::uint32_t i_pauseMilliseconds = 350)
		{
			for (const char* key = i_keys; *key != '\0'; ++key)
			{
				// Virtual-key codes for letters are those of the capitals, and toupper leaves
				// digits alone: "2jk " becomes 0x32, 0x4A, 0x4B, 0x20. The cast keeps a negative
				// char away from toupper, where it would be undefined.
				const std::int32_t virtualKey = *key == ' ' ? Space : *key == '\n' ? Enter : *key == '\b' ? Backspace : std::toupper(static_cast<unsigned char>(*key));
				x11.TapKey(virtualKey, 120);
				Pause(i_pauseMilliseconds);
			}
		}

		void Screenshot(const char* i_name)
		{
			sImage image;
			char number[16];
			// The count goes up even when the picture fails, so a number stays tied to its step.
			// Two digits keep the files in order by name, from 01-start.png on.
			std::snprintf(number, sizeof(number), "%02d", ++screenshotCount);
			const std::string path = screenshotDirectory + "/" + number + "-" + i_name + ".png";
			if (x11.ReadPixels(window, image) && SavePng(image, path.c_str()))
			{
				std::printf("    screenshot %s\n", path.c_str());
			}
			else
			{
				std::printf("    (the screenshot %s couldn't be taken)\n", path.c_str());
			}
			std::fflush(stdout);
		}
	};
}

// After start-up the script runs on time alone and checks nothing on the screen. Each step builds
// on the mode the one before it left, so moving or dropping a key such as T or E changes the steps
// after it.
int main(const int i_argumentCount, char** const i_arguments)
{
	if (i_argumentCount != 4)
	{
		std::fprintf(stderr, "Usage: %s <program> <working directory> <screenshot directory>\n", i_arguments[0]);
		return 2;
	}
	std::string error;
	if (!EnsureDisplay(&error))
	{
		std::fprintf(stderr, "No X display: %s\n", error.c_str());
		return 2;
	}
	std::error_code ignored;
	// A failure here doesn't stop the demo; it shows up later as screenshots that couldn't be
	// taken.
	std::filesystem::create_directories(i_arguments[3], ignored);

	cChildProcess program;
	// The program runs in its working directory, so a relative path is taken from here first
	if (!program.Start(std::filesystem::absolute(i_arguments[1]).string(), i_arguments[2]))
	{
		std::fprintf(stderr, "The program couldn't be started: %s\n", program.GetStartError().c_str());
		return 2;
	}
	sSession session;
	session.screenshotDirectory = i_arguments[3];
	session.window = session.x11.WaitForWindowByClass(WindowClass, 20000);
	// The title is asked for only once a window is found, and one not yet set counts as empty.
	// Each wait has its own 20 s, so start-up may take up to 40 s.
	if (session.window == 0
		|| !WaitUntil([&] { return session.x11.GetTitle(session.window).value_or("").starts_with("Input Buffering"); }, 20000))
	{
		std::fprintf(stderr, "The game's window didn't come up\n");
		program.Kill();
		return 2;
	}
	Pause(1000);

	session.Say("Free (1): every press is used at once; the teapot acts out each output in turn");
	session.Screenshot("start");
	session.Type("jk l", 500);
	Pause(600);
	session.Screenshot("free-outputs");
	Pause(1200);

	session.Say("Attacking (2): J, K and Space wait in the buffer's slots; the marker stands over the press that comes out next");
	session.Type("2jk ", 500);
	Pause(600);
	session.Screenshot("attacking-buffered");
	session.Say("L: the dodge cuts in and throws the waiting attacks away; the jump still waits");
	session.Type("l", 500);
	session.Screenshot("dodge-cuts-in");
	session.Say("K and J wait behind the jump; the marker moves to the heavy attack, which ranks highest");
	session.Type("kj", 500);
	session.Screenshot("attacking-after-dodge");
	session.Say("Enter: the attack ends and every waiting press comes out, highest priority first");
	session.Type("\n", 400);
	session.Screenshot("attack-ends");
	Pause(2000);

	session.Say("In the air (3): nothing cuts in; Space, L and K wait until Enter lands");
	session.Type("3 lk", 500);
	session.Screenshot("in-the-air-buffered");
	session.Type("\n", 400);
	session.Screenshot("landed");
	Pause(2000);

	session.Say("T: the live run mode (expiry on); in Attacking each action ends by itself and one press comes out");
	session.Type("t2", 500);
	// Time now counts, so the keys come faster: 120 ms down and 150 ms of pause each, about 0.8 s
	// for the three.
	session.Type("jk ", 150);
	Pause(300);
	session.Screenshot("live-attacking");
	Pause(2500);
	session.Screenshot("live-drained");

	session.Say("In the air with expiry on: a waiting press sinks in its slot as its window runs out");
	session.Type("3", 400);
	// Typed apart from the 3 to get the short pause: the picture comes about 0.8 s after Space
	// goes down, while the presses still wait.
	session.Type(" l", 150);
	Pause(250);
	session.Screenshot("live-expiry-sinking");
	Pause(2500);

	session.Say("E: expiry off; Backspace clears; T: back to the step run mode");
	session.Type("e3kj", 400);
	session.Screenshot("expiry-off");
	session.Type("\b", 500);
	session.Type("t", 500);
	session.Screenshot("cleared-step");

	session.Say("Escape ends the program");
	session.x11.TapKey(Escape, 150);
	if (!program.WaitForExit(15000))
	{
		std::fprintf(stderr, "The program didn't end after Escape\n");
		program.Kill();
		return 2;
	}
	std::printf("  The program ended with exit code %d\n", program.GetExitCode());
	return program.GetExitCode();
}

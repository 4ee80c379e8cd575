#pragma once

// Support for tests that drive the real program (and the real X11 backend) from outside, the way a
// user would: on an X display, with real key presses, reading back the window, the log and the exit
// code. Link quellon_test_support; it needs no engine library, so it goes with either backend.
//
// A typical end-to-end test:
//
//     using namespace quellon::TestSupport;
//     ASSERT_TRUE(EnsureDisplay());                        // Xvfb of its own when DISPLAY is unset
//     cTemporaryDirectory directory;                        // fresh working directory ...
//     ASSERT_TRUE(LinkDataDirectory(directory.GetPath()));  // ... that sees the source tree's data/
//     cChildProcess program;
//     ASSERT_TRUE(program.Start(GetProgramPath(), directory.GetPath()));
//     cX11Session x11;
//     const tWindowId window = x11.WaitForWindowByClass("Pelko's QUELLON Game Main Window Class", 10000);
//     ASSERT_NE(window, 0u);
//     x11.TapKey('J');
//     EXPECT_TRUE(WaitUntil([&] { return x11.GetTitle(window).value_or("").find("Mode: Free") != std::string::npos; }, 5000));
//     sImage image;
//     ASSERT_TRUE(x11.ReadPixels(window, image));
//     SavePng(image, directory.GetPath() + "/frame.png");
//     x11.TapKey(0x1B);                                      // Escape
//     ASSERT_TRUE(program.WaitForExit(10000));
//     EXPECT_EQ(program.GetExitCode(), 0);
//     const auto log = ReadTextLines(directory.GetPath() + "/quellon.log");
//
// Every wait takes a time-out in milliseconds, so a broken program fails a test instead of hanging it.
#include "tests/Support/ChildProcess.h"
#include "tests/Support/Image.h"
#include "tests/Support/PseudoTerminal.h"
#include "tests/Support/TestFiles.h"
#include "tests/Support/VirtualDisplay.h"
#include "tests/Support/Waiting.h"
#include "tests/Support/WindowManager.h"
#include "tests/Support/X11Session.h"

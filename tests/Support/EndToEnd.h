#pragma once

// Support for tests that drive the real program (and the real X11 backend) from outside, the way a
// user would: on an X display, with real key presses, reading back the window, the log and the exit
// code. Link quellon_test_support; it needs no engine library, so it goes with either backend.
//
// A typical end-to-end test, on the fixture that gives each test process a display of its own and
// each test a fresh working folder that sees the source tree's data/ (EndToEndTest.h in the library
// quellon_end_to_end_test, which brings this header along; the tools that drive the program without
// GoogleTest include this one alone):
//
//     using namespace quellon::TestSupport;
//     class GameTest : public cEndToEndTest
//     {
//     protected:
//         GameTest() : cEndToEndTest({ .hasTerminal = true }) {}   // the log's lines as they come
//     };
//
//     TEST_F(GameTest, JIsALightAttack)
//     {
//         ASSERT_TRUE(StartProgram());                          // the game, in GetDirectory()
//         ASSERT_TRUE(WaitForWindow());                         // m_window: the game's main window
//         EXPECT_TRUE(WaitForTitleStart("Input Buffering"));
//         ASSERT_TRUE(PressGameKey('J'));                       // held until its line is logged
//         sImage image;
//         ASSERT_TRUE(m_x11.ReadPixels(m_window, image));
//         SavePng(image, GetDirectory() + "/frame.png");
//         ASSERT_TRUE(EndWithEscape());                         // held until the program ended
//         ASSERT_TRUE(m_program->WaitForExit(10000));
//         EXPECT_EQ(m_program->GetExitCode(), 0);
//         const auto log = ReadLog();                           // quellon.log's lines
//     }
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

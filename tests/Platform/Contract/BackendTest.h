#pragma once

// What the backend contract's cases share: the backend set up for each case, a working directory
// of its own, and a window class whose procedure records what it sees.
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Window.h"
#include "tests/Foundation/TestDirectory.h"
#include "tests/Platform/Contract/Backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quellon::PlatformTests
{
	// The state of one test window, reached through its creation parameter and then its user data
	struct sRecorder
	{
		struct sSeen
		{
			std::uint32_t message = 0;
			Platform::tThreadId thread = 0;
			void* userData = nullptr;    // the window's user data while the message was handled
		};
		std::mutex mutex;
		std::vector<sSeen> seen;
		Platform::tWindow window = nullptr;
		bool refuseCreation = false;
		bool postQuitOnNcDestroy = true;
		std::int32_t exitCode = 0;
		std::intptr_t reply = 0;    // what messages other than the window's own get as result

		std::vector<std::uint32_t> GetMessages();
	};

	// Records every message but the system's own (Backend::IsSystemMessage)
	std::intptr_t RecordingProcedure(Platform::tWindow i_window, std::uint32_t i_message, std::uintptr_t i_wParam, std::intptr_t i_lParam);

	class cBackendTest : public ::testing::Test
	{
	protected:
		// Also before the fixture's members are made, for members that need the backend (a display)
		static void SetUpTestSuite();
		void SetUp() override;
		void TearDown() override;

		// Registers a fresh class (unregistered in TearDown) named after the test
		Platform::tAtom RegisterTestClass(const std::uint16_t* i_icon = nullptr);
		// A recorder that lives until TearDown has destroyed whatever windows a failed test left
		sRecorder& NewRecorder();
		Platform::tWindow CreateTestWindow(sRecorder& io_recorder, Platform::eWindowStyle i_style = Platform::eWindowStyle::Main);
		// Pumps this thread's messages for a while, dispatching them, until a Quit came; returns
		// them without the system's own
		std::vector<Platform::sMessage> PumpMessages(std::uint32_t i_milliseconds);

		std::string m_className;
		Platform::tAtom m_class = 0;
		std::vector<std::unique_ptr<sRecorder>> m_recorders;
		std::unique_ptr<Tests::cTestDirectory> m_directory;
	};
}

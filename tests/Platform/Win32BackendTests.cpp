// What only the Win32 backend does, on a real Windows (or Wine on an X display): the system's own
// messages around creation, the title's time-out while the window's thread is busy, files that
// another program writes, the box after a destroyed window's quit, error texts, and a real OpenGL
// 4.2 core context drawing a frame (the contract in Contract/ holds for it as for every backend)
#include "Engine/Foundation/Files.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/MessageBox.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/OpenGlHeaders.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Window.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using namespace quellon;

	constexpr std::uint32_t s_getText = 0x000D;
	constexpr std::uint32_t s_userMessage = 0x0400;

	struct sSeen
	{
		std::uint32_t message = 0;
		Platform::tThreadId thread = 0;
		void* creationParameter = nullptr;
	};
	std::vector<sSeen> s_seen;

	std::intptr_t RecordingProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam, const std::intptr_t i_lParam)
	{
		sSeen seen{ i_message, Platform::GetCurrentThreadId(), nullptr };
		if (i_message == Platform::Messages::NcCreate)
		{
			seen.creationParameter = reinterpret_cast<const Platform::sCreateStruct*>(i_lParam)->creationParameter;
		}
		s_seen.push_back(seen);
		if (i_message == Platform::Messages::NcDestroy)
		{
			Platform::PostQuitMessage(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(Platform::GetWindowUserData(i_window))));
			return 0;
		}
		if (i_message == s_userMessage)
		{
			return 42;
		}
		return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
	}

	// Takes everything out of this thread's queue, the Quit included
	void PumpMessages()
	{
		Platform::sMessage message;
		while (Platform::PeekMessage(message))
		{
			Platform::TranslateMessage(message);
			Platform::DispatchMessage(message);
		}
	}

	std::wstring GetTitle(const Platform::tWindow i_window)
	{
		wchar_t buffer[256] = {};
		Platform::SendMessage(i_window, s_getText, 256, reinterpret_cast<std::intptr_t>(buffer));
		return buffer;
	}

	class Win32WindowTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			s_seen.clear();
			Platform::sWindowClass windowClass;
			windowClass.className = m_className.c_str();
			windowClass.procedure = RecordingProcedure;
			windowClass.instance = Platform::GetProgramInstance();
			m_class = Platform::RegisterWindowClass(windowClass);
			ASSERT_NE(m_class, 0u) << System::GetLastErrorText(Platform::GetLastError());
			m_window = Platform::CreateWindow(m_class, "Win32 backend test", Platform::eWindowStyle::Main, windowClass.instance, &m_creationParameter);
			ASSERT_NE(m_window, nullptr) << System::GetLastErrorText(Platform::GetLastError()) << DescribeSeen();
		}
		// GCC 12 at -O3 warns of an overlapping memcpy inside std::string's operator+ here, which
		// cannot happen: a false positive of -Wrestrict (GCC bugs 105329 and 105651)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
		static std::string DescribeSeen()
		{
			std::string text = " messages:";
			for (const auto& seen : s_seen)
			{
				text += " " + std::to_string(seen.message);
			}
			return text;
		}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
		void TearDown() override
		{
			if (m_window)
			{
				EXPECT_TRUE(Platform::DestroyWindow(m_window));
			}
			PumpMessages();
			if (m_class != 0)
			{
				EXPECT_TRUE(Platform::UnregisterWindowClass(m_class, Platform::GetProgramInstance())) << System::GetLastErrorText(Platform::GetLastError());
			}
		}

		// Windows are found by class across the whole Wine session, and ctest runs these cases in
		// several processes at once: each fixture's class is a name of its own
		const std::string m_className = "Quellon Win32 Backend Test Class " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
		int m_creationParameter = 0;
		Platform::tAtom m_class = 0;
		Platform::tWindow m_window = nullptr;
	};

	TEST_F(Win32WindowTest, TheSizeLimitsComeBeforeCreationAndTheDefaultCreationKeepsTheTitle)
	{
		// Windows asks for the size limits (WM_GETMINMAXINFO) before it creates anything
		const auto creation = std::find_if(s_seen.begin(), s_seen.end(), [](const sSeen& i_seen) { return i_seen.message == Platform::Messages::NcCreate; });
		ASSERT_NE(creation, s_seen.end());
		EXPECT_TRUE(std::all_of(s_seen.begin(), creation, [](const sSeen& i_seen) { return i_seen.message == 0x0024; }));
		EXPECT_EQ(creation->creationParameter, &m_creationParameter);
		EXPECT_EQ(creation->thread, Platform::GetCurrentThreadId());
		// The default handling of the creation got Windows' own record, with the title in it
		EXPECT_EQ(GetTitle(m_window), L"Win32 backend test");
	}

	TEST_F(Win32WindowTest, TheTitleFromAnotherThreadIsGivenUpAfterTheTimeOutWhileThisThreadDoesNotPump)
	{
		const Platform::tWindow window = m_window;
		ASSERT_TRUE(Platform::SetWindowTextWithTimeout(window, "Mode: Free | Enter: ends the attack", 2000));
		EXPECT_EQ(GetTitle(m_window), L"Mode: Free | Enter: ends the attack");
		std::atomic<bool> set{ true };
		// While this thread does not pump, the setter gives up after its time-out
		std::chrono::steady_clock::duration took{};
		std::thread busy([&] {
			const auto start = std::chrono::steady_clock::now();
			set = Platform::SetWindowTextWithTimeout(window, "never shown", 20);
			took = std::chrono::steady_clock::now() - start;
		});
		std::this_thread::sleep_for(std::chrono::milliseconds(600));
		busy.join();
		EXPECT_FALSE(set);
		EXPECT_LT(took, std::chrono::milliseconds(500));
		PumpMessages();
		EXPECT_EQ(GetTitle(m_window), L"Mode: Free | Enter: ends the attack");
	}

	TEST(Win32FilesTest, MissingFilesAndFoldersHaveTheirOwnCodesAndAFileBeingWrittenIsAFailure)
	{
		Tests::cTestDirectory directory;
		struct sCase
		{
			const char* path;
			std::uint32_t error;
		};
		// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND
		for (const sCase& testCase : { sCase{ "missing.mesh", 2u }, sCase{ "missing-folder/missing.mesh", 3u } })
		{
			SCOPED_TRACE(testCase.path);
			EXPECT_EQ(Platform::OpenFileForReading(testCase.path), Platform::InvalidFile);
			EXPECT_EQ(Platform::GetLastError(), testCase.error);
		}

		// Others may not write while the file is read: a file that is open for writing can't be read
		TestSupport::WriteTextFile("written.txt", "abc");
		{
			std::FILE* const writer = std::fopen("written.txt", "ab");
			ASSERT_NE(writer, nullptr);
			Files::sDataBuffer buffer;
			std::string message;
			EXPECT_EQ(Files::LoadWholeFile("written.txt", buffer, &message), ResultCodes::Failure) << message;
			std::fclose(writer);
		}
		Files::sDataBuffer buffer;
		ASSERT_EQ(Files::LoadWholeFile("written.txt", buffer), ResultCodes::Success);
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.size), "abc");
		buffer.Free();
	}

	// A failed start destroys the main window, whose procedure posts Quit, before the box that
	// reports the failure: the box must still wait for the user, and the Quit must come after it
	TEST_F(Win32WindowTest, AQuitPostedByTheDestroyedWindowDoesNotEndTheNextBoxAndIsPostedAgainAfterIt)
	{
		constexpr std::uint32_t command = 0x0111;    // WM_COMMAND
		constexpr std::uintptr_t ok = 1;             // IDOK
		std::atomic<bool> isClosedByUser{ false };
		std::thread user([&] {
			// The system's dialog class, which only the box has in this process
			Platform::tWindow box = nullptr;
			for (int i = 0; (i < 500) && !box; ++i)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
				box = Platform::FindWindowByClass("#32770");
			}
			// Longer than a box that ends by itself takes to go (Wine hides it for up to 2 s)
			std::this_thread::sleep_for(std::chrono::milliseconds(3500));
			isClosedByUser = true;
			// As the OK button does
			Platform::SendMessage(box, command, ok, 0);
		});
		// As a failed sizing of the main window does
		Platform::SetWindowUserData(m_window, reinterpret_cast<void*>(std::intptr_t{ 7 }));
		ASSERT_TRUE(Platform::DestroyWindow(m_window));
		m_window = nullptr;
		Platform::ShowMessageBox(nullptr, "Initialization failed! (Check the log file for details.) This program will now exit.", "Message to User");
		const bool wasClosedByUser = isClosedByUser.load();
		user.join();
		EXPECT_TRUE(wasClosedByUser) << "the box ended before the user closed it";
		Platform::sMessage message;
		bool isQuit = false;
		while (!isQuit && Platform::PeekMessage(message))
		{
			isQuit = message.message == Platform::Messages::Quit;
		}
		ASSERT_TRUE(isQuit) << "the Quit was lost";
		EXPECT_EQ(message.wParam, 7u);
	}

	TEST(Win32ErrorTextTest, TheSystemsTextHasNoLineBreakAndACodeWithoutTextIsNamed)
	{
		const std::string missing = System::GetLastErrorText(2);
		EXPECT_FALSE(missing.empty());
		EXPECT_EQ(missing.find("Windows System Code"), std::string::npos) << missing;
		EXPECT_EQ(missing.find_first_of("\r\n"), std::string::npos) << missing;
		// A code with the customer bit that the platform layer doesn't use
		EXPECT_EQ(System::GetLastErrorText(0x2000ABCDu), "Windows System Code 536914893 (no text description exists)");
	}

	TEST(Win32OpenGlTest, TheRendererGetsA42CoreContextOnAShownWindowAndPresentsTheClearColor)
	{
		Tests::cTestDirectory directory;
		Platform::sWindowClass windowClass;
		windowClass.className = "Quellon Win32 OpenGL Test Class";
		windowClass.procedure = RecordingProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
		ASSERT_NE(atom, 0u);
		const Platform::tWindow window = Platform::CreateWindow(atom, "OpenGL", Platform::eWindowStyle::Main, windowClass.instance, nullptr);
		ASSERT_NE(window, nullptr);
		Platform::ShowWindow(window, Platform::ShowNormal);
		PumpMessages();

		Graphics::sInitializationParameters parameters;
		parameters.mainWindow = window;
		parameters.instance = windowClass.instance;
		ASSERT_EQ(Graphics::Initialize(parameters), ResultCodes::Success) << Tests::ReadLog();
		const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
		EXPECT_EQ(version.rfind("4.", 0), 0u) << version;
		GLint profile = 0;
		glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
		EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << "a core profile context";

		// One frame through the hand-over, as the loop thread and the main thread pass it
		ASSERT_EQ(Graphics::WaitForSubmitSlot(1000), ResultCodes::Success);
		Graphics::SetClearColor(1.0f, 0.5f, 0.0f);
		ASSERT_EQ(Graphics::SignalFrameSubmitted(), ResultCodes::Success);
		Graphics::RenderFrame();
		glFinish();
		// What was presented stays in the back buffer too (the Linux graphics tests read it the same way)
		glReadBuffer(GL_BACK);
		GLubyte pixel[4] = {};
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
		EXPECT_EQ(pixel[0], 255);
		EXPECT_NEAR(pixel[1], 128, 1);
		EXPECT_EQ(pixel[2], 0);

		EXPECT_EQ(Graphics::CleanUp(), ResultCodes::Success) << Tests::ReadLog();
		EXPECT_TRUE(Platform::DestroyWindow(window));
		PumpMessages();
		EXPECT_TRUE(Platform::UnregisterWindowClass(atom, windowClass.instance));
		const std::string log = Tests::ReadLog();
		EXPECT_EQ(log.find("failed"), std::string::npos) << log;
		EXPECT_EQ(log.find("couldn't"), std::string::npos) << log;
	}
}

// Every start-up step of the real program that can fail, made to fail: by a real cause where the
// machine can give one (no display, the log's name taken by a directory, an OpenGL below 4.2,
// missing or broken shaders), otherwise through the test build of the program (quellon-faults: the
// same Main.cpp and engine, with the platform's fault hooks on). Each start must end the same way:
// one message box with the failed-start text, the reason in the log, exit code 1, and a clean-up
// that leaves no window, no class and an orderly closed log behind.
//
// With QUELLON_WINE_PROGRAMS the same table runs on the Windows program under Wine: its own test
// build (quellon-faults.exe, the Win32 backend with the same hooks and Windows' error codes), the
// box's text read through a small Windows tool beside it, and the log's CR LF line ends checked.
#include "tests/Support/EndToEndTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>

namespace
{
	using namespace quellon::TestSupport;

	constexpr const char* s_gameTitle = "Pelko's QUELLON Game -- OpenGL";
	constexpr const char* s_messageBoxCaption = "Message to User";
	constexpr const char* s_failedStartText = "Initialization failed! (Check the log file for details.) This program will now exit.";
	// Without a log of its own the box says why
	const std::string s_noLogStart = "Initialization failed! (The log file \"quellon.log\" can't be opened: ";
	constexpr const char* s_noLogEnd = ".) This program will now exit.";
	// Generous, for the sanitizer builds and a software renderer on a busy machine
	constexpr std::uint32_t s_endTimeout = 15000;
	constexpr std::int32_t s_return = 0x0D;

	const std::string s_platform = IsUnderWine() ? "Windows" : "Linux";
	const std::string s_xRefused = "The X server refused a request";

	// The system's text for the error that a hook sets: the errno value's on Linux, and under Wine
	// Wine's text for the Windows code that the Win32 backend's hook sets instead
	std::string ErrorText(const int i_errno, const std::uint32_t i_windowsCode)
	{
		if (!IsUnderWine())
		{
			return std::strerror(i_errno);
		}
		switch (i_windowsCode)
		{
		case 1: return "Invalid function.";                 // ERROR_INVALID_FUNCTION
		case 2: return "File not found.";                   // ERROR_FILE_NOT_FOUND
		case 8: return "Not enough memory.";                // ERROR_NOT_ENOUGH_MEMORY
		case 126: return "Module not found.";               // ERROR_MOD_NOT_FOUND
		case 127: return "Procedure not found.";            // ERROR_PROC_NOT_FOUND
		case 1400: return "Invalid window handle.";         // ERROR_INVALID_WINDOW_HANDLE
		default: return "(no Wine text for " + std::to_string(i_windowsCode) + " in this table)";
		}
	}

	// What a failed window request says: the X server's refusal, or the hook's Windows code
	std::string WindowRequestError()
	{
		return IsUnderWine() ? ErrorText(0, 1400) : s_xRefused;
	}

	// How far the start-up got before the failing step, which decides what the clean-up has to undo
	enum class eReached
	{
		Nothing,    // the log itself failed
		Log,
		WindowClass,
		ShownWindow,
	};

	struct sFaultCase
	{
		const char* name;
		// What makes the step fail: QUELLON_FAULTS for the test build, or nothing (a real cause)
		std::string faults;
		// Further VARIABLE=value words for the program's environment
		std::vector<std::string> environment;
		// Changes to the working directory (its data/ is a mirror made of links), before the start
		std::function<bool(const std::string&)> arrange;
		// The log lines (each the start of a line) that name the reason, in this order, before
		// "Application initialization failed!"
		std::vector<std::string> reason;
		eReached reached;
	};

	void PrintTo(const sFaultCase& i_case, std::ostream* o_stream)
	{
		*o_stream << i_case.name;
	}

	bool IsRealCause(const sFaultCase& i_case)
	{
		return i_case.faults.empty();
	}

	std::function<bool(const std::string&)> RemoveFile(const std::string& i_path)
	{
		return [i_path](const std::string& i_directory) { return std::filesystem::remove(i_directory + "/" + i_path); };
	}

	std::function<bool(const std::string&)> ReplaceFile(const std::string& i_path, const std::string& i_contents)
	{
		return [i_path, i_contents](const std::string& i_directory) {
			return std::filesystem::remove(i_directory + "/" + i_path) && WriteTextFile(i_directory + "/" + i_path, i_contents);
		};
	}

	std::ptrdiff_t FindLineStartingWith(const std::vector<std::string>& i_log, const std::string& i_start, const std::ptrdiff_t i_after = -1)
	{
		for (auto i = i_after + 1; i < static_cast<std::ptrdiff_t>(i_log.size()); ++i)
		{
			if (i_log[static_cast<std::size_t>(i)].rfind(i_start, 0) == 0)
			{
				return i;
			}
		}
		return -1;
	}

	// The reason in order, the failed start after it, and then the clean-up of what the start-up
	// had reached, with the log closed last
	void ExpectFailedStartLog(const std::vector<std::string>& i_log, const sFaultCase& i_case)
	{
		std::ptrdiff_t previous = -1;
		for (const auto& line : i_case.reason)
		{
			const auto found = FindLineStartingWith(i_log, line, previous);
			EXPECT_GE(found, 0) << "no line (after the reason's lines before it) starting with: " << line;
			previous = std::max(previous, found);
		}
		const auto failed = FindLineStartingWith(i_log, "Application initialization failed!", previous);
		EXPECT_GE(failed, 0) << "no failed start after the reason";
		EXPECT_EQ(FindLineStartingWith(i_log, "Application initialization failed!", failed), -1) << "one failed start";

		const bool hasClass = i_case.reached >= eReached::WindowClass;
		EXPECT_EQ(FindLineStartingWith(i_log, "Registered main window class") >= 0, hasClass);
		const auto destroyed = FindLineStartingWith(i_log, "Destroyed main window", failed);
		EXPECT_EQ(destroyed >= 0, i_case.reached == eReached::ShownWindow) << "the clean-up destroys a window that the start-up left";
		const auto unregistered = FindLineStartingWith(i_log, "Unregistered main window class", std::max(failed, destroyed));
		EXPECT_EQ(unregistered >= 0, hasClass) << "the clean-up unregisters the class, after the window";
		ASSERT_FALSE(i_log.empty());
		EXPECT_EQ(i_log.back(), "Closing log file");
		EXPECT_EQ(std::count(i_log.begin(), i_log.end(), std::string("Closing log file")), 1) << "the log was closed once, by its own clean-up";
	}

	// The failed-start box takes the focus and Return is pressed for the whole display: a display of
	// the process's own. data/ is a mirror the case may change, or the link.
	class FailedStartTest : public cEndToEndTest, public ::testing::WithParamInterface<sFaultCase>
	{
	protected:
		FailedStartTest() : cEndToEndTest({ .isDataLinked = false }) {}

		void SetUp() override
		{
			ASSERT_NO_FATAL_FAILURE(cEndToEndTest::SetUp());
			const auto& testCase = GetParam();
			if (testCase.arrange)
			{
				ASSERT_TRUE(MirrorDataDirectory());
				ASSERT_TRUE(testCase.arrange(GetDirectory()));
			}
			else
			{
				ASSERT_TRUE(LinkDataDirectory(GetDirectory()));
			}
		}

		// env's words that start the program of the case
		std::vector<std::string> MakeCommand(const sFaultCase& i_case, const std::vector<std::string>& i_envOptions = {}) const
		{
			std::vector<std::string> words = i_envOptions;
			words.insert(words.end(), i_case.environment.begin(), i_case.environment.end());
			if (IsRealCause(i_case))
			{
				words.push_back(GetProgramPath());
			}
			else
			{
				words.push_back("QUELLON_FAULTS=" + i_case.faults);
				words.push_back(GetTestProgramPath("quellon-faults", QUELLON_FAULTS_PROGRAM));
			}
			return words;
		}

	};

	TEST_P(FailedStartTest, OneMessageBoxTheReasonInTheLogExitCode1AndAFullCleanUp)
	{
		const auto& testCase = GetParam();
		// The box takes the focus by itself
		m_x11.LockInput();
		ASSERT_TRUE(StartProgram("/usr/bin/env", MakeCommand(testCase)));
		const auto processId = static_cast<std::uint32_t>(m_program->GetProcessId());
		const auto IsBox = [&](const tWindowId i_window) {
			return (m_x11.GetTitle(i_window).value_or("") == s_messageBoxCaption) && (m_x11.GetProcessId(i_window) == processId);
		};

		const auto box = m_x11.WaitForWindow(IsBox, StartTimeoutMilliseconds);
		ASSERT_NE(box, 0u) << "no box; the program " << (m_program->IsRunning() ? "still runs" : "has ended") << "\n" << m_program->GetStandardError();
		EXPECT_TRUE(WaitUntil([&] { return m_x11.IsWindowViewable(box); }, StartTimeoutMilliseconds));
		if (IsUnderWine())
		{
			// The box as Windows sees it: one shown dialog with the caption, and the text its text
			// control shows
			const auto boxes = RunProgram(GetTestProgramPath("quellon-read-message-box", ""), GetDirectory(), StartTimeoutMilliseconds, { s_messageBoxCaption });
			ASSERT_TRUE(boxes.isStarted) << boxes.startError;
			auto shown = boxes.standardOutput;
			std::erase(shown, '\r');
			if (testCase.reached == eReached::Nothing)
			{
				EXPECT_TRUE(shown.starts_with("boxes: 1\ntext: " + s_noLogStart) && shown.ends_with(std::string(s_noLogEnd) + "\n"))
					<< shown << boxes.standardError;
			}
			else
			{
				EXPECT_EQ(shown, std::string("boxes: 1\ntext: ") + s_failedStartText + "\n") << boxes.standardError;
			}
		}
		else
		{
			EXPECT_EQ(m_x11.GetStringProperty(box, "_QUELLON_MESSAGE_TEXT"),
				(testCase.reached == eReached::Nothing) ? s_noLogStart + std::strerror(EISDIR) + s_noLogEnd : std::string(s_failedStartText));
		}
		std::size_t boxCount = 0;
		m_x11.FindWindow([&](const tWindowId i_window) {
			boxCount += IsBox(i_window) ? 1u : 0u;
			return false;
		});
		EXPECT_EQ(boxCount, 1u);
		// The window is shown before the renderer starts, and the clean-up that destroys it runs after
		// the box; a window whose sizing failed was destroyed before. (Wine names X windows after the
		// process, so there the window is found by its title.)
		const auto window = IsUnderWine() ? m_x11.FindWindow([&](const tWindowId i_window) {
			return (m_x11.GetTitle(i_window).value_or("") == s_gameTitle) && (m_x11.GetProcessId(i_window) == processId) && m_x11.IsWindowViewable(i_window);
		})
										  : m_x11.FindWindowByClass(GameWindowClass);
		EXPECT_EQ((window != 0) && m_x11.IsWindowViewable(window), testCase.reached == eReached::ShownWindow);
		EXPECT_TRUE(m_program->IsRunning()) << "the box waits for the user";

		// The box takes the focus itself on Linux; under Wine nothing gives it one without a window manager
		ASSERT_TRUE(m_x11.FocusBoxForKeys(box, StartTimeoutMilliseconds));
		ASSERT_TRUE(m_x11.TapKey(s_return));
		// A second box would keep the program waiting
		ASSERT_TRUE(m_program->WaitForExit(s_endTimeout)) << "still running after the box was closed";
		EXPECT_EQ(m_program->GetTerminatingSignal(), 0) << m_program->GetStandardError();
		EXPECT_EQ(m_program->GetExitCode(), 1) << m_program->GetStandardError();
		// Nothing went to standard error: no box without a display, no abort, no sanitizer report
		EXPECT_EQ(m_program->GetStandardError(), "");
		EXPECT_EQ(m_x11.FindWindowByClass(GameWindowClass), 0u);
		EXPECT_EQ(m_x11.FindWindow(IsBox), 0u);

		if (testCase.reached == eReached::Nothing)
		{
			EXPECT_TRUE(std::filesystem::is_directory(GetDirectory() + "/quellon.log")) << "the log's place was left as it was";
			return;
		}
		ExpectFailedStartLog(ReadLog(), testCase);
		if (IsUnderWine())
		{
			// The Windows program writes its log in text mode: every line ends with CR LF
			const std::string bytes = ReadWholeText(GetDirectory() + "/quellon.log");
			ASSERT_FALSE(bytes.empty());
			EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
			for (std::size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
			{
				ASSERT_TRUE((i > 0) && (bytes[i - 1] == '\r')) << "a line feed without a carriage return at byte " << i;
			}
		}
	}

	const std::string s_created = std::string("Created main window \"") + s_gameTitle + "\"";
	const std::string s_shownFirst = "Set main window resolution to 1280 x 960";

	INSTANTIATE_TEST_SUITE_P(EveryStep, FailedStartTest,
		::testing::Values(
			// The log: its name is taken by a directory (the tests run as root, for whom a read-only
			// directory is no obstacle)
			sFaultCase{ "LogFileIsADirectory", "", {}, [](const std::string& i_directory) { return std::filesystem::create_directory(i_directory + "/quellon.log"); },
				{}, eReached::Nothing },
			sFaultCase{ "TimeBase", "QueryPerformanceFrequency", {}, {},
				{ s_platform + " failed to query performance frequency: " + ErrorText(EINVAL, 1) }, eReached::Log },
			sFaultCase{ "WindowClassRegistration", "RegisterWindowClass", {}, {},
				{ s_platform + " failed to register the main window class: " + ErrorText(ENOMEM, 8) }, eReached::Log },
			sFaultCase{ "WindowCreation", "CreateWindow", {}, {},
				{ s_platform + " failed to create the main window: " + (IsUnderWine() ? ErrorText(0, 8) : s_xRefused) }, eReached::WindowClass },
			// The window is destroyed before the box: its procedure then posts the quit message
			sFaultCase{ "WindowCoordinates", "GetWindowRect", {}, {},
				{ s_created, s_platform + " failed to get the coordinates of the main window: " + WindowRequestError(), "Destroyed main window" },
				eReached::WindowClass },
			sFaultCase{ "WindowClientArea", "GetClientRect", {}, {},
				{ s_created, s_platform + " failed to get the dimensions of the main window's client area:: " + WindowRequestError(), "Destroyed main window" },
				eReached::WindowClass },
			sFaultCase{ "WindowResize", "MoveWindow", {}, {},
				{ s_created, s_platform + " failed to resize the main window to a resolution of 1280 x 960: " + WindowRequestError(), "Destroyed main window" },
				eReached::WindowClass },
			// Neither the driver nor the system's OpenGL library knows the first function
			sFaultCase{ "FunctionLoading", "GetGlProcAddress,LoadOpenGlLibrary", {}, {},
				{ s_shownFirst, s_platform + " failed to find the address of the OpenGL function \"glActiveTexture\": " + ErrorText(ENOENT, 127) },
				eReached::ShownWindow },
			// Wine passes Mesa's refusal on as its own invalid-window-handle error, not as the
			// invalid-version error of a Windows driver
			sFaultCase{ "ContextBelow42", "", { "MESA_GL_VERSION_OVERRIDE=4.1" }, {},
				{ s_shownFirst,
					s_platform + " failed to create an OpenGL rendering context: " + (IsUnderWine() ? ErrorText(0, 1400) : "The requested version number is invalid") },
				eReached::ShownWindow },
			// OpenGL itself refuses the storage (asked for a negative size)
			sFaultCase{ "FrameConstantBuffer", "glBufferData:1", {}, {},
				{ s_shownFirst, "OpenGL failed to allocate the new uniform buffer 1: invalid value" }, eReached::ShownWindow },
			sFaultCase{ "DrawConstantBuffer", "glBufferData:2", {}, {},
				{ s_shownFirst, "OpenGL failed to allocate the new uniform buffer 2: invalid value" }, eReached::ShownWindow },
			sFaultCase{ "FrameSubmittedEvent", "CreateEvent:1", {}, {}, { s_shownFirst, s_platform + " failed to create an event: " + ErrorText(ENOMEM, 8) },
				eReached::ShownWindow },
			sFaultCase{ "CanSubmitEvent", "CreateEvent:2", {}, {}, { s_shownFirst, s_platform + " failed to create an event: " + ErrorText(ENOMEM, 8) },
				eReached::ShownWindow },
			sFaultCase{ "MissingFragmentShader", "", {}, RemoveFile("data/Shaders/Fragment/animatedColor.shader"),
				{ s_shownFirst,
					"Failed to load shader from file data/Shaders/Fragment/animatedColor.shader: " + s_platform + " failed to open the file "
					"\"data/Shaders/Fragment/animatedColor.shader\" for reading: " + ErrorText(ENOENT, 2) },
				eReached::ShownWindow },
			sFaultCase{ "MissingVertexShader", "", {}, RemoveFile("data/Shaders/Vertex/standard.shader"),
				{ s_shownFirst,
					"Failed to load shader from file data/Shaders/Vertex/standard.shader: " + s_platform + " failed to open the file "
					"\"data/Shaders/Vertex/standard.shader\" for reading: " + ErrorText(ENOENT, 2) },
				eReached::ShownWindow },
			sFaultCase{ "BrokenShader", "", {}, ReplaceFile("data/Shaders/Fragment/standard.shader", "#version 420\nvoid main( { nonsense\n"),
				{ s_shownFirst, "OpenGL failed to compile the shader data/Shaders/Fragment/standard.shader: " }, eReached::ShownWindow },
			// The loop thread's start: its hand-shake event, then the thread itself
			sFaultCase{ "LoopThreadEvent", "CreateEvent:3", {}, {},
				{ "Pelko's QUELLON Game was initialized.", s_platform + " failed to create an event: " + ErrorText(ENOMEM, 8),
					"A thread couldn't be started because " + s_platform + " failed to create a thread data extraction event",
					"The application loop thread couldn't be started" },
				eReached::ShownWindow },
			sFaultCase{ "LoopThread", "StartThread", {}, {},
				{ "Pelko's QUELLON Game was initialized.", s_platform + " failed to start a thread: " + ErrorText(EAGAIN, 8),
					"The application loop thread couldn't be started" },
				eReached::ShownWindow }),
		[](const ::testing::TestParamInfo<sFaultCase>& i_info) { return std::string(i_info.param.name); });

	// Without any display the window can't be created, and the box goes to standard error
	TEST(NoDisplayFailedStartTest, TheBoxGoesToStandardErrorOnceTheLogHasTheReasonAndTheExitCodeIs1)
	{
		cTemporaryDirectory directory;
		ASSERT_FALSE(directory.GetPath().empty());
		ASSERT_TRUE(LinkDataDirectory(directory.GetPath()));

		const auto result = RunProgram("/usr/bin/env", directory.GetPath(), StartTimeoutMilliseconds, { "-u", "DISPLAY", GetProgramPath() });

		ASSERT_TRUE(result.isStarted) << result.startError;
		ASSERT_FALSE(result.isTimedOut);
		EXPECT_EQ(result.terminatingSignal, 0);
		EXPECT_EQ(result.exitCode, 1);
		EXPECT_EQ(result.standardError, std::string(s_messageBoxCaption) + ": " + s_failedStartText + "\n") << "one box, and nothing else";
		const sFaultCase noDisplay{ "NoDisplay", "", {}, {}, { "Linux failed to create the main window: No X display could be opened" }, eReached::WindowClass };
		ExpectFailedStartLog(ReadTextLines(directory.GetPath() + "/quellon.log").value_or(std::vector<std::string>{}), noDisplay);
	}

	// The hooks exist only in the test build: the shipping program has none of them
	TEST(FaultHookTest, OnlyTheTestBuildOfTheProgramReadsFaults)
	{
		const auto Contains = [](const std::string& i_path, const std::string& i_text) {
			const std::string bytes = ReadWholeText(i_path);
			EXPECT_FALSE(bytes.empty()) << i_path;
			return bytes.find(i_text) != std::string::npos;
		};
		// Under Wine the programs are the .exe files beside their launchers
		const std::string suffix = IsUnderWine() ? ".exe" : "";
		const std::string faultsProgram = GetTestProgramPath("quellon-faults", QUELLON_FAULTS_PROGRAM) + suffix;
		EXPECT_TRUE(Contains(faultsProgram, "QUELLON_FAULTS"));
		EXPECT_TRUE(Contains(faultsProgram, "ShouldFail"));
		EXPECT_FALSE(Contains(GetProgramPath() + suffix, "QUELLON_FAULTS"));
		EXPECT_FALSE(Contains(GetProgramPath() + suffix, "ShouldFail"));
	}
}

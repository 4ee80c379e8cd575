/*
 * Holds what every contract case runs on: a window procedure that logs messages and a fixture that
 * owns the backend's state. A recorder travels as the creation parameter of CreateTestWindow,
 * becomes the window's user data at NcCreate and is looked up from there for each later message.
 * The procedure's answer then depends on the recorder's settings, so a case steers its window by
 * filling in the recorder before creating it. TearDown undoes things in a fixed order: windows,
 * queued messages, class, recorders, backend.
 */
#include "tests/Platform/Contract/BackendTest.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace quellon::PlatformTests
{
	std::vector<std::uint32_t> sRecorder::GetMessages()
	{
		// RecordingProcedure appends under the same mutex, so a case can take this copy while
		// another thread handles messages.
		std::lock_guard lock(mutex);
		std::vector<std::uint32_t> messages;
		for (const sSeen& entry : seen)
		{
			messages.push_back(entry.message);
		}
		return messages;
	}

	std::intptr_t RecordingProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
		const std::intptr_t i_lParam)
	{
		if (Backend::IsSystemMessage(i_message))
		{
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		}
		sRecorder* recorder = nullptr;
		if (i_message == Platform::Messages::NcCreate)
		{
			recorder = static_cast<sRecorder*>(reinterpret_cast<const Platform::sCreateStruct*>(i_lParam)->creationParameter);
			Platform::SetLastError(0);
			// The call returns the previous data, which is null for a new window, so null alone is
			// no failure. Only an error set since the line above makes it one, and the 0 returned
			// then refuses the creation.
			if (!Platform::SetWindowUserData(i_window, recorder) && (Platform::GetLastError() != 0))
			{
				return 0;
			}
		}
		else
		{
			recorder = static_cast<sRecorder*>(Platform::GetWindowUserData(i_window));
		}
		// Without a recorder, as after a case stored null as user data, the message is handled but
		// not recorded.
		if (!recorder)
		{
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		}
		{
			// The lock ends before the switch: default handling of Close destroys the window,
			// which calls this procedure again on the same thread, and a std::mutex can't be
			// locked twice.
			std::lock_guard lock(recorder->mutex);
			recorder->seen.push_back({ i_message, Platform::GetCurrentThreadId(), Platform::GetWindowUserData(i_window) });
		}
		switch (i_message)
		{
		case Platform::Messages::NcCreate:
			if (recorder->refuseCreation)
			{
				return 0;
			}
			recorder->window = i_window;
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		case Platform::Messages::NcDestroy:
			// Tells TearDown that this window needs no destroying.
			recorder->window = nullptr;
			if (recorder->postQuitOnNcDestroy)
			{
				Platform::PostQuitMessage(recorder->exitCode);
			}
			return 0;
		case Platform::Messages::Close:
		case Platform::Messages::Destroy:
		case Platform::Messages::SetText:
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		default:
			return recorder->reply;
		}
	}

	const Backend::sErrors& Backend::GetOwnErrorCodes()
	{
		// The values go by position and must keep the order of the fields in sErrors.
		static const sErrors s_errors{ EINVAL, Platform::ErrorCodes::ClassAlreadyExists, Platform::ErrorCodes::ClassDoesNotExist,
			Platform::ErrorCodes::ClassDoesNotExist, Platform::ErrorCodes::ClassHasWindows, Platform::ErrorCodes::InvalidWindowHandle,
			Platform::ErrorCodes::InvalidWindowHandle, EACCES };
		return s_errors;
	}

	void cBackendTest::SetUpTestSuite()
	{
		std::string error;
		ASSERT_TRUE(Backend::SetUp(error)) << error;
	}

	void cBackendTest::SetUp()
	{
		std::string error;
		ASSERT_TRUE(Backend::SetUp(error)) << error;
		// Anything that logs writes quellon.log into the working directory: a fresh one per test
		m_directory = std::make_unique<Tests::cTestDirectory>();
		// Windows are found by class across the whole display (or Wine session), where other test
		// programs run at the same time: the class is named after the program's own test and process
		const auto* const test = ::testing::UnitTest::GetInstance()->current_test_info();
		// The clock's tick count keeps repeated runs of one test apart.
		m_className = std::string("quellon test ") + test->test_suite_name() + "." + test->name() + " "
			+ std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
	}

	void cBackendTest::TearDown()
	{
		// Leftovers of a failed test: windows still open and posted quits
		for (const auto& recorder : m_recorders)
		{
			if (recorder->window)
			{
				Platform::DestroyWindow(recorder->window);
			}
		}
		Platform::sMessage message;
		// Comes after the windows are destroyed, since their NcDestroy can post one more quit. The
		// class follows, because it can't be unregistered while it has windows.
		while (Platform::PeekMessage(message))
		{
			Platform::DispatchMessage(message);
		}
		if (m_class != 0)
		{
			Platform::UnregisterWindowClass(m_class, Platform::GetProgramInstance());
		}
		m_directory.reset();
		// The recorders go after the windows, whose user data points at them.
		m_recorders.clear();
		Backend::TearDown();
	}

	sRecorder& cBackendTest::NewRecorder()
	{
		// Held by pointer, so a recorder keeps its address when the vector grows.
		m_recorders.push_back(std::make_unique<sRecorder>());
		return *m_recorders.back();
	}

	Platform::tAtom cBackendTest::RegisterTestClass(const std::uint16_t* const i_icon)
	{
		Platform::sWindowClass windowClass;
		windowClass.className = m_className.c_str();
		windowClass.procedure = &RecordingProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		windowClass.largeIcon = i_icon;
		windowClass.smallIcon = i_icon;
		m_class = Platform::RegisterWindowClass(windowClass);
		return m_class;
	}

	Platform::tWindow cBackendTest::CreateTestWindow(sRecorder& io_recorder, const Platform::eWindowStyle i_style)
	{
		// Registers the class on first use, so a case calls RegisterTestClass itself only when it
		// needs the atom or an icon.
		if ((m_class == 0) && (RegisterTestClass() == 0))
		{
			return nullptr;
		}
		return Platform::CreateWindow(m_class, "quellon test window", i_style, Platform::GetProgramInstance(), &io_recorder);
	}

	std::vector<Platform::sMessage> cBackendTest::PumpMessages(const std::uint32_t i_milliseconds)
	{
		std::vector<Platform::sMessage> messages;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(i_milliseconds);
		while (std::chrono::steady_clock::now() < deadline)
		{
			Platform::sMessage message;
			if (Platform::PeekMessage(message))
			{
				if ((message.message == Platform::Messages::Quit) || !Backend::IsSystemMessage(message.message))
				{
					messages.push_back(message);
				}
				Platform::TranslateMessage(message);
				Platform::DispatchMessage(message);
				if (message.message == Platform::Messages::Quit)
				{
					// A Quit is therefore the last entry, and whatever is queued behind it stays
					// there for a later pump.
					break;
				}
			}
			else
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		return messages;
	}
}

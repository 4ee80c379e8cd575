// Window classes and windows as the engine relies on them from every backend
#include "tests/Platform/Contract/BackendTest.h"

#include <thread>

namespace quellon::PlatformTests
{
	using namespace Platform;

	namespace
	{
		// Only its address matters, as user data that is easy to recognise.
		int s_marker = 0;
		// A handle of a destroyed window: a made-up number could name a live window of another
		// process (Wine's handles without a generation match any window in their slot)
		tWindow s_wrongHandle = nullptr;
		// Stands in for a procedure whose store fails during NcCreate. The handle comes from a
		// static, since a window procedure has no parameter for it and the case passes no creation
		// parameter.
		std::intptr_t StoreUserDataOnTheWrongHandle(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
			const std::intptr_t i_lParam)
		{
			if (i_message != Messages::NcCreate)
			{
				return DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
			}
			SetLastError(0);
			// Null is also the result for a window without earlier data, so the cleared error
			// decides. Returning 0 refuses the creation, while the 1 below would let it go on and
			// fail the test.
			if (!SetWindowUserData(s_wrongHandle, &s_marker) && (GetLastError() != 0))
			{
				return 0;
			}
			return 1;
		}
	}

	class WindowClassContract : public cBackendTest {};
	class WindowContract : public cBackendTest {};

	TEST_F(WindowClassContract, RegistrationRefusesDuplicatesAndBadClasses)
	{
		// Stays registered for the whole case, so the first two entries below collide with it.
		ASSERT_NE(RegisterTestClass(), 0);

		struct sCase
		{
			const char* what;
			const char* name;
			tWindowProcedure procedure;
			std::uint32_t error;
		};
		const Backend::sErrors& errors = Backend::GetErrors();
		const std::string otherCase = [this]
		{
			std::string name = m_className;
			name[0] = 'Q';    // "quellon ..." with another case is the same class
			return name;
		}();
		// A name not yet taken, so that the missing procedure is the only thing wrong with that
		// class.
		const std::string withoutProcedure = m_className + " without procedure";
		const sCase cases[] = {
			{ "the same name", m_className.c_str(), &RecordingProcedure, errors.classAlreadyExists },
			{ "the name in another case", otherCase.c_str(), &RecordingProcedure, errors.classAlreadyExists },
			{ "no name", nullptr, &RecordingProcedure, errors.invalidParameter },
			{ "an empty name", "", &RecordingProcedure, errors.invalidParameter },
			{ "no procedure", withoutProcedure.c_str(), nullptr, errors.invalidParameter },
		};
		for (const sCase& testCase : cases)
		{
			sWindowClass windowClass;
			windowClass.className = testCase.name;
			windowClass.procedure = testCase.procedure;
			windowClass.instance = GetProgramInstance();
			// Cleared for each entry, or the code left by the one before could pass for this one:
			// the first two expect the same error.
			SetLastError(0);
			EXPECT_EQ(RegisterWindowClass(windowClass), 0) << testCase.what;
			EXPECT_EQ(GetLastError(), testCase.error) << testCase.what;
		}
	}

	TEST_F(WindowClassContract, UnregistrationNeedsTheInstanceAndNoWindows)
	{
		const tAtom atom = RegisterTestClass();
		ASSERT_NE(atom, 0);
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		const Backend::sErrors& errors = Backend::GetErrors();

		// Its address serves as an instance that isn't the program's. The window still exists at
		// this point, yet the expected error is about the class, so the instance has to be checked
		// before the windows.
		int otherInstance = 0;
		EXPECT_FALSE(UnregisterWindowClass(atom, &otherInstance));
		EXPECT_EQ(GetLastError(), errors.classDoesNotExist);
		EXPECT_FALSE(UnregisterWindowClass(atom, GetProgramInstance()));
		EXPECT_EQ(GetLastError(), errors.classHasWindows);

		ASSERT_TRUE(DestroyWindow(window));
		EXPECT_TRUE(UnregisterWindowClass(atom, GetProgramInstance()));
		// Keeps TearDown from unregistering the class a second time. The registration at the end
		// of the case sets m_class again, and TearDown then removes that one.
		m_class = 0;
		EXPECT_FALSE(UnregisterWindowClass(atom, GetProgramInstance()));
		EXPECT_EQ(GetLastError(), errors.classDoesNotExist);
		EXPECT_EQ(CreateWindow(atom, "gone", eWindowStyle::Main, GetProgramInstance(), &recorder), nullptr);
		// Has a field apart from classDoesNotExist because a backend may report a failed
		// CreateWindow with another code than a failed unregistration.
		EXPECT_EQ(GetLastError(), errors.classNotFound);

		// The name is free again
		EXPECT_NE(RegisterTestClass(), 0);
	}

	TEST_F(WindowContract, CreationAndDestructionReachTheProcedureInOrder)
	{
		sRecorder& recorder = NewRecorder();
		recorder.exitCode = 7;
		recorder.reply = 42;
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		// NcCreate came before CreateWindow returned, with the creation parameter
		EXPECT_EQ(recorder.GetMessages(), std::vector<std::uint32_t>{ Messages::NcCreate });
		EXPECT_EQ(recorder.window, window);
		EXPECT_EQ(GetWindowUserData(window), &recorder);
		const tWindow found = FindWindowByClass(m_className.c_str());
		EXPECT_NE(found, nullptr);
		if (!Backend::AreFoundWindowsHandlesOfTheirOwn())
		{
			EXPECT_EQ(found, window);
		}
		ForgetFoundWindow(found);
		// On the window's own thread a sent message runs at once
		EXPECT_EQ(SendMessage(window, 0x0400, 0, 0), 42);

		// Destroy and NcDestroy are handled before the call returns, so the list can be checked
		// without pumping.
		ASSERT_TRUE(DestroyWindow(window));
		EXPECT_EQ(recorder.GetMessages(),
			(std::vector<std::uint32_t>{ Messages::NcCreate, 0x0400, Messages::Destroy, Messages::NcDestroy }));
		for (const sRecorder::sSeen& seen : recorder.seen)
		{
			EXPECT_EQ(seen.thread, GetCurrentThreadId());
			// The user data is there up to and including NcDestroy
			if (seen.message != Messages::NcCreate)
			{
				EXPECT_EQ(seen.userData, &recorder);
			}
		}
		// NcDestroy's quit, with the recorder's code
		EXPECT_TRUE(IsQuitPending());
		sMessage message;
		ASSERT_TRUE(PeekMessage(message));
		EXPECT_EQ(message.message, Messages::Quit);
		EXPECT_EQ(message.wParam, 7u);
		// The quit was taken by the peek, so none is left.
		EXPECT_FALSE(IsQuitPending());
		// A window that is gone: sends fail, and so do a second destruction and a search
		EXPECT_EQ(SendMessage(window, 0x0400, 0, 0), 0);
		// The handle stays in the variable after the window is gone, and each call has to notice
		// that by itself.
		EXPECT_FALSE(DestroyWindow(window));
		EXPECT_EQ(FindWindowByClass(m_className.c_str()), nullptr);
	}

	TEST_F(WindowContract, APreviousUserDataOfNullIsToldApartFromAFailureByTheLastError)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		EXPECT_EQ(SetWindowUserData(window, nullptr), &recorder);
		// The previous data is null now, so the next call returns null although it succeeds, and
		// the error that stays 0 is the only sign of that.
		SetLastError(0);
		EXPECT_EQ(SetWindowUserData(window, &s_marker), nullptr);
		EXPECT_EQ(GetLastError(), 0u);
		EXPECT_EQ(GetWindowUserData(window), &s_marker);
		// Put back before the window is destroyed: RecordingProcedure casts the user data to a
		// recorder, and with s_marker there it would lock a mutex that doesn't exist.
		EXPECT_EQ(SetWindowUserData(window, &recorder), &s_marker);
		EXPECT_EQ(GetWindowUserData(window), &recorder);
		EXPECT_TRUE(DestroyWindow(window));
	}

	TEST_F(WindowContract, StaleAndMadeUpHandlesFailCleanly)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow destroyed = CreateTestWindow(recorder);
		ASSERT_NE(destroyed, nullptr);
		ASSERT_TRUE(DestroyWindow(destroyed));
		// A new window must not answer to the old handle
		sRecorder& second = NewRecorder();
		// Uses the same class as the destroyed window, which gives a backend that reuses handles
		// the chance to hand out the old one.
		const tWindow live = CreateTestWindow(second);
		ASSERT_NE(live, nullptr);
		EXPECT_NE(live, destroyed);

		const std::uint32_t invalid = Backend::GetErrors().invalidWindowHandle;
		// One stale handle, null, a small made-up number, and the address of real memory that is
		// no window, which a backend must not take for one just because it can be read.
		const tWindow handles[] = { destroyed, nullptr, reinterpret_cast<tWindow>(std::uintptr_t{ 0x1234 }),
			reinterpret_cast<tWindow>(&recorder) };
		for (const tWindow handle : handles)
		{
			sRect rect;
			// Clears the error after checking it, so the next call has to set the code itself.
			const auto expectInvalid = [&](const bool i_succeeded, const char* const i_call)
			{
				EXPECT_FALSE(i_succeeded) << i_call;
				EXPECT_EQ(GetLastError(), invalid) << i_call;
				SetLastError(0);
			};
			expectInvalid(GetWindowRect(handle, rect), "GetWindowRect");
			expectInvalid(GetClientRect(handle, rect), "GetClientRect");
			expectInvalid(MoveWindow(handle, 0, 0, 100, 100, true), "MoveWindow");
			// Checked apart from the others, because a backend may have another error for this
			// call: the Win32 list above gives access denied where the rest give an invalid
			// handle.
			EXPECT_FALSE(DestroyWindow(handle));
			EXPECT_EQ(GetLastError(), Backend::GetErrors().destroyingNoWindow);
			// For calls that return a pointer or a reply, null or 0 is the failure, so the
			// comparison turns that into false.
			expectInvalid(SetWindowUserData(handle, &recorder) != nullptr, "SetWindowUserData");
			expectInvalid(GetWindowUserData(handle) != nullptr, "GetWindowUserData");
			expectInvalid(SendMessage(handle, 0x0400, 0, 0) != 0, "SendMessage");
			expectInvalid(SetWindowTextWithTimeout(handle, "x", 100), "SetWindowTextWithTimeout");
			// Has no result to check here; it only has to return and leave the live window alone.
			ShowWindow(handle, ShowNormal);
		}
		// Nothing after its own NcCreate: none of the calls on wrong handles reached the live
		// window.
		EXPECT_EQ(second.GetMessages(), std::vector<std::uint32_t>{ Messages::NcCreate });
		EXPECT_TRUE(DestroyWindow(live));
	}

	TEST_F(WindowContract, RefusedCreationLeavesNoWindow)
	{
		sRecorder& recorder = NewRecorder();
		recorder.refuseCreation = true;
		// NcDestroy comes even for a refused window, and with the default setting it would post a
		// quit.
		recorder.postQuitOnNcDestroy = false;
		ASSERT_NE(RegisterTestClass(), 0);
		SetLastError(0);
		EXPECT_EQ(CreateWindow(m_class, "refused", eWindowStyle::Main, GetProgramInstance(), &recorder), nullptr);
		// The code itself isn't part of the contract, only that there is one.
		EXPECT_NE(GetLastError(), 0u);
		// No Destroy in between: a window that was refused at NcCreate gets only the final
		// message.
		EXPECT_EQ(recorder.GetMessages(), (std::vector<std::uint32_t>{ Messages::NcCreate, Messages::NcDestroy }));
		EXPECT_EQ(FindWindowByClass(m_className.c_str()), nullptr);
		// Nothing of the window is left to keep the class
		EXPECT_TRUE(UnregisterWindowClass(m_class, GetProgramInstance()));
		// The class is already unregistered, so TearDown has to leave it alone.
		m_class = 0;
	}

	TEST_F(WindowContract, FailingToStoreUserDataFailsTheCreation)
	{
		// A procedure that stores its data on a handle that isn't the window's: the store fails,
		// and so does the creation, with the store's error
		sRecorder& recorder = NewRecorder();
		s_wrongHandle = CreateTestWindow(recorder);
		ASSERT_NE(s_wrongHandle, nullptr);
		// The variable keeps the handle, which from here on names no window.
		ASSERT_TRUE(DestroyWindow(s_wrongHandle));
		const std::string className = m_className + " storing";
		sWindowClass windowClass;
		windowClass.className = className.c_str();
		windowClass.procedure = &StoreUserDataOnTheWrongHandle;
		windowClass.instance = GetProgramInstance();
		const tAtom atom = RegisterWindowClass(windowClass);
		ASSERT_NE(atom, 0);
		EXPECT_EQ(CreateWindow(atom, "no data", eWindowStyle::Main, GetProgramInstance(), nullptr), nullptr);
		// The store's error has to survive the clean-up that CreateWindow does after the refusal.
		EXPECT_EQ(GetLastError(), Backend::GetErrors().invalidWindowHandle);
		// Succeeds only if the failed creation left no window of this class. It isn't the
		// fixture's class, so TearDown wouldn't remove it.
		EXPECT_TRUE(UnregisterWindowClass(atom, GetProgramInstance()));
	}

	// The main window's sizing: outer size - client size + desired size, then MoveWindow where it stands
	TEST_F(WindowContract, TheClientAreaGetsExactlyTheRequestedSize)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		// The last two sizes differ only in height, so one dimension also has to change while the
		// other stays.
		for (const auto& [width, height] : { std::pair{ 800, 600 }, std::pair{ 1280, 960 }, std::pair{ 333, 217 }, std::pair{ 333, 77 } })
		{
			SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
			sRect outer, client;
			ASSERT_TRUE(GetWindowRect(window, outer));
			ASSERT_TRUE(GetClientRect(window, client));
			EXPECT_EQ(client.left, 0);
			EXPECT_EQ(client.top, 0);
			// The client area starts at 0, so client.right is its width and the rest of the outer
			// width is the frame. With an outer width of 816 and a client width of 800 the frame
			// takes 16, and a wanted width of 1280 needs 1296.
			const std::int32_t outerWidth = (outer.right - outer.left) - client.right + width;
			const std::int32_t outerHeight = (outer.bottom - outer.top) - client.bottom + height;
			ASSERT_TRUE(MoveWindow(window, outer.left, outer.top, outerWidth, outerHeight, true));

			ASSERT_TRUE(GetClientRect(window, client));
			EXPECT_EQ(client.right, width);
			EXPECT_EQ(client.bottom, height);
			// The outer rectangle has the size asked for, where it was
			sRect moved;
			// Asked for again rather than reused, as outer still has the values from before the
			// move.
			ASSERT_TRUE(GetWindowRect(window, moved));
			EXPECT_EQ(moved.left, outer.left);
			EXPECT_EQ(moved.top, outer.top);
			EXPECT_EQ(moved.right - moved.left, outerWidth);
			EXPECT_EQ(moved.bottom - moved.top, outerHeight);
		}
		EXPECT_TRUE(DestroyWindow(window));
	}

	TEST_F(WindowContract, OnlyTheWindowsThreadDestroysIt)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		// Both start as values that fail the checks, in case the thread doesn't set them.
		bool destroyed = true;
		std::uint32_t error = 0;
		std::thread other([&] {
			destroyed = DestroyWindow(window);
			error = GetLastError();
		});
		other.join();
		EXPECT_FALSE(destroyed);
		EXPECT_EQ(error, Backend::GetErrors().notTheWindowsThread);
		// No Destroy was recorded, so the refused call left the window whole, and its own thread
		// can still destroy it.
		EXPECT_EQ(recorder.GetMessages(), std::vector<std::uint32_t>{ Messages::NcCreate });
		EXPECT_TRUE(DestroyWindow(window));
	}
}

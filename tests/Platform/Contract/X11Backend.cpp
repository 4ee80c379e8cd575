// The contract's view of the X11 backend: a display (Xvfb), and the X server's own answers
#include "tests/Platform/Contract/Backend.h"

#include "Engine/Platform/X11/X11Internal.h"
#include "tests/Support/EndToEnd.h"

#include <chrono>
#include <memory>
#include <thread>

namespace quellon::PlatformTests::Backend
{
	namespace
	{
		// For keys: opened once the display is there
		TestSupport::cX11Session& GetSession()
		{
			static TestSupport::cX11Session s_session;
			return s_session;
		}
	}

	bool SetUp(std::string& o_error)
	{
		return TestSupport::EnsureDisplay(&o_error);
	}

	void TearDown() {}

	const sErrors& GetErrors()
	{
		return GetOwnErrorCodes();
	}

	bool AreFoundWindowsHandlesOfTheirOwn()
	{
		// Each thread talks to the server on its own connection and keeps what it found there
		return true;
	}

	bool IsSystemMessage(std::uint32_t)
	{
		return false;
	}

	std::optional<std::string> GetTitle(const Platform::tWindow i_window)
	{
		// Both names a window manager may show, which must agree
		const TestSupport::cX11Session x11;
		const ::Window native = Platform::X11::GetNativeWindow(i_window);
		const std::optional<std::string> title = x11.GetStringProperty(native, "_NET_WM_NAME");
		const std::optional<std::string> wmName = x11.GetWmName(native);
		if (title != wmName)
		{
			return "_NET_WM_NAME \"" + title.value_or("(none)") + "\" but WM_NAME \"" + wmName.value_or("(none)") + "\"";
		}
		return title;
	}

	bool ClickCloseBox(const Platform::tWindow i_window)
	{
		// What a window manager sends when the user clicks the close box
		const TestSupport::cX11Session x11;
		return x11.SendCloseRequest(Platform::X11::GetNativeWindow(i_window));
	}

	void LetTimePass(const std::uint32_t i_milliseconds)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(i_milliseconds));
	}

	bool PressKey(const std::int32_t i_virtualKey)
	{
		return GetSession().IsOpen() && GetSession().PressKey(i_virtualKey);
	}

	bool ReleaseKey(const std::int32_t i_virtualKey)
	{
		return GetSession().IsOpen() && GetSession().ReleaseKey(i_virtualKey);
	}
}

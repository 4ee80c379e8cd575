#include "tests/Support/WindowManager.h"
#include "tests/Support/Waiting.h"
#include "tests/Support/X11Session.h"

namespace quellon::TestSupport
{
	namespace
	{
		// Only what the tests rely on; everything else keeps openbox's built-in defaults. No mouse
		// bindings, so a pointer that happens to rest somewhere does nothing.
		constexpr const char* s_configuration = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse></mouse>
</openbox_config>
)";
	}

	cWindowManager::~cWindowManager()
	{
		if (m_process.IsRunning())
		{
			m_process.Kill();
		}
	}

	bool cWindowManager::Start(const std::uint32_t i_timeoutMilliseconds, std::string* const o_error)
	{
		const auto Fail = [o_error](const std::string& i_reason) {
			if (o_error)
			{
				*o_error = i_reason;
			}
			return false;
		};
		const std::string& directory = m_directory.GetPath();
		if (directory.empty() || !WriteTextFile(directory + "/rc.xml", s_configuration))
		{
			return Fail("couldn't write the window manager's configuration");
		}
		// Its configuration and cache folders are the test's own, so nothing of the user's is read or written
		if (!m_process.Start("/usr/bin/env", directory,
				{ "XDG_CONFIG_HOME=" + directory, "XDG_CACHE_HOME=" + directory, "XDG_DATA_HOME=" + directory, "openbox", "--sm-disable",
					"--config-file", directory + "/rc.xml" }))
		{
			return Fail("couldn't start openbox: " + m_process.GetStartError());
		}
		cX11Session x11;
		if (!x11.IsOpen())
		{
			return Fail("no display for the window manager");
		}
		// The selection is taken first; the check window, pointing at itself, is set once the
		// manager is ready to manage windows
		const bool isReady = WaitUntil([&] {
			if (!m_process.IsRunning() || (x11.GetSelectionOwner("WM_S0") == 0))
			{
				return false;
			}
			const auto check = x11.Get32BitProperty(x11.GetRootWindow(), "_NET_SUPPORTING_WM_CHECK");
			if (!check || check->empty())
			{
				return false;
			}
			const auto self = x11.Get32BitProperty(check->front(), "_NET_SUPPORTING_WM_CHECK");
			return self && !self->empty() && (self->front() == check->front());
		}, i_timeoutMilliseconds, 20);
		if (!isReady)
		{
			return Fail("openbox didn't take the screen (is it installed?): " + GetOutput());
		}
		return true;
	}

	bool cWindowManager::IsRunning()
	{
		return m_process.IsRunning();
	}

	std::string cWindowManager::GetOutput() const
	{
		return m_process.GetStandardOutput() + m_process.GetStandardError();
	}
}

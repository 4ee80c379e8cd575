// The contract's view of the test backend: a fresh state for each case, and its control functions
// in place of the system
#include "tests/Platform/Contract/Backend.h"

#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Time.h"


namespace quellon::PlatformTests::Backend
{
	bool SetUp(std::string&)
	{
		Platform::Test::Reset();
		return true;
	}

	void TearDown()
	{
		Platform::Test::Reset();
	}

	const sErrors& GetErrors()
	{
		return GetOwnErrorCodes();
	}

	bool AreFoundWindowsHandlesOfTheirOwn()
	{
		return false;
	}

	bool IsSystemMessage(std::uint32_t)
	{
		return false;
	}

	std::optional<std::string> GetTitle(const Platform::tWindow i_window)
	{
		Platform::Test::sWindowState state;
		if (!Platform::Test::GetWindowState(i_window, state))
		{
			return std::nullopt;
		}
		return state.title;
	}

	bool ClickCloseBox(const Platform::tWindow i_window)
	{
		Platform::Test::ClickCloseBox(i_window);
		return true;
	}

	void LetTimePass(const std::uint32_t i_milliseconds)
	{
		// The counter moves only when a test moves it
		std::uint64_t frequency = 0;
		Platform::QueryPerformanceFrequency(frequency);
		Platform::Test::AdvancePerformanceCounter(frequency * i_milliseconds / 1000);
	}

	bool PressKey(const std::int32_t i_virtualKey)
	{
		Platform::Test::SetKeyDown(i_virtualKey, true);
		return true;
	}

	bool ReleaseKey(const std::int32_t i_virtualKey)
	{
		Platform::Test::SetKeyDown(i_virtualKey, false);
		return true;
	}
}

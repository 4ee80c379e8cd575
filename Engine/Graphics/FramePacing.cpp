// How the frames are paced: by the display's vertical blank at each swap where the driver offers
// it, otherwise by a timer that the application loop thread keeps
#include "Engine/Graphics/FrameHandOver.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/sRenderingContext.h"
#include "Engine/Platform/GlContext.h"
#include "Engine/Platform/PlatformName.h"

#include <atomic>

namespace
{
	// Set on the main thread before the loop thread starts, read there afterwards
	std::atomic<std::uint32_t> s_timerFramesPerSecond = 0;

	// Without the system's answer, the most common refresh rate
	constexpr std::uint32_t s_assumedRefreshRate = 60;
}

namespace quellon::Graphics
{
	void ChooseFramePacing(const std::int32_t i_framesPerSecond)
	{
		const bool followsTheDisplay = i_framesPerSecond < 0;
		const auto swap = Platform::SetSwapInterval(renderingContext.deviceContext, followsTheDisplay ? 1 : 0);
		if (swap == Platform::eSwapIntervalResult::Failed)
		{
			Log::Error(QUELLON_PLATFORM_NAME " failed to set the swap interval to %d: %s", followsTheDisplay ? 1 : 0,
				System::GetLastErrorText(Platform::GetLastError()).c_str());
		}
		if (!followsTheDisplay)
		{
			// A driver that can't turn its own wait off keeps it, and the timer only caps the rate
			s_timerFramesPerSecond = static_cast<std::uint32_t>(i_framesPerSecond);
		}
		else if (swap == Platform::eSwapIntervalResult::Set)
		{
			// A driver may take the interval and still not wait (Wine's WGL on a host without swap
			// control, for one): a timer a quarter faster than the display never holds up frames that
			// the swap paces, and caps those that it doesn't
			const std::uint32_t knownRate = Platform::GetDisplayRefreshRate(renderingContext.window);
			const std::uint32_t refreshRate = (knownRate != 0) ? knownRate : s_assumedRefreshRate;
			s_timerFramesPerSecond = refreshRate + (refreshRate / 4);
		}
		else
		{
			const std::uint32_t refreshRate = Platform::GetDisplayRefreshRate(renderingContext.window);
			s_timerFramesPerSecond = (refreshRate != 0) ? refreshRate : s_assumedRefreshRate;
		}
	}

	std::uint32_t GetTimerFrameRate()
	{
		return s_timerFramesPerSecond;
	}

	void ResetFramePacing()
	{
		s_timerFramesPerSecond = 0;
	}
}

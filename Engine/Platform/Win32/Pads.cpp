// Pads through XInput, which only answers polls: a thread of its own asks every millisecond, so a
// press between two frames is still a press. The DLL is loaded when the reader starts, so a system
// without it has no pads and nothing else missing.
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/PadState.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Win32/Win32Internal.h"
#include "Engine/Platform/Win32/XInputSource.h"

#include <xinput.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace quellon::Platform
{
	namespace
	{
		static_assert(sizeof(Win32::sXInputState) == sizeof(XINPUT_STATE));
		static_assert(offsetof(Win32::sXInputState, buttons) == offsetof(XINPUT_STATE, Gamepad.wButtons));
		static_assert(offsetof(Win32::sXInputState, leftTrigger) == offsetof(XINPUT_STATE, Gamepad.bLeftTrigger));
		static_assert(offsetof(Win32::sXInputState, thumbRY) == offsetof(XINPUT_STATE, Gamepad.sThumbRY));

		constexpr DWORD ControllerCount = XUSER_MAX_COUNT;
		// A controller that isn't there is slow to ask about, so empty places are asked once a second
		constexpr std::uint32_t EmptyPollInterval = 1000;

		struct sButtonBit
		{
			WORD bit;
			ePadButton button;
		};
		constexpr sButtonBit ButtonBits[] = { { XINPUT_GAMEPAD_A, ePadButton::South }, { XINPUT_GAMEPAD_B, ePadButton::East },
			{ XINPUT_GAMEPAD_X, ePadButton::West }, { XINPUT_GAMEPAD_Y, ePadButton::North }, { XINPUT_GAMEPAD_LEFT_SHOULDER, ePadButton::LeftShoulder },
			{ XINPUT_GAMEPAD_RIGHT_SHOULDER, ePadButton::RightShoulder }, { XINPUT_GAMEPAD_BACK, ePadButton::Select },
			{ XINPUT_GAMEPAD_START, ePadButton::Start }, { XINPUT_GAMEPAD_DPAD_UP, ePadButton::Up }, { XINPUT_GAMEPAD_DPAD_DOWN, ePadButton::Down },
			{ XINPUT_GAMEPAD_DPAD_LEFT, ePadButton::Left }, { XINPUT_GAMEPAD_DPAD_RIGHT, ePadButton::Right },
			{ XINPUT_GAMEPAD_LEFT_THUMB, ePadButton::LeftStick }, { XINPUT_GAMEPAD_RIGHT_THUMB, ePadButton::RightStick } };

		std::atomic<Win32::tXInputGetState> s_testGetState{ nullptr };
		std::atomic<std::uint64_t> s_pollCount{ 0 };

		std::uint64_t Now()
		{
			std::uint64_t ticks = 0;
			QueryPerformanceCounter(ticks);
			return ticks;
		}

		class cReader
		{
		public:
			bool Start()
			{
				const std::lock_guard<std::mutex> lock(mutex);
				if (isRunning)
				{
					return true;
				}
				getState = s_testGetState.load();
				if (!getState)
				{
					for (const wchar_t* const name : { L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll" })
					{
						if ((library = LoadLibraryW(name)) != nullptr)
						{
							getState = reinterpret_cast<Win32::tXInputGetState>(reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
							if (getState)
							{
								break;
							}
							FreeLibrary(library);
							library = nullptr;
						}
					}
				}
				// No XInput: no pads, which is no failure
				if (!getState)
				{
					return true;
				}
				stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
				if (!stopEvent)
				{
					SetLastError(::GetLastError());
					return false;
				}
				s_pollCount.store(0);
				isRunning = true;
				thread = std::thread([this] { Run(); });
				return true;
			}

			void Stop()
			{
				const std::lock_guard<std::mutex> lock(mutex);
				if (!isRunning)
				{
					return;
				}
				::SetEvent(stopEvent);
				thread.join();
				CloseHandle(stopEvent);
				stopEvent = nullptr;
				if (library)
				{
					FreeLibrary(library);
					library = nullptr;
				}
				isRunning = false;
			}

		private:
			struct sController
			{
				bool isConnected = false;
				std::uint8_t padIndex = 0;
				DWORD packetNumber = 0;
				std::uint32_t pollsUntilAsked = 0;
			};

			void Run()
			{
				// Waits of 1 ms instead of the default 15.6 ms tick, while the reader runs
				const bool isPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
				std::array<sController, ControllerCount> controllers{};
				do
				{
					for (DWORD index = 0; index < ControllerCount; ++index)
					{
						Poll(index, controllers[index]);
					}
					s_pollCount.fetch_add(1);
				} while (WaitForSingleObject(stopEvent, 1) == WAIT_TIMEOUT);
				for (sController& controller : controllers)
				{
					if (controller.isConnected)
					{
						PadState::Disconnect(controller.padIndex, Now());
					}
				}
				if (isPeriodSet)
				{
					timeEndPeriod(1);
				}
			}

			void Poll(const DWORD i_index, sController& io_controller)
			{
				if (!io_controller.isConnected && (io_controller.pollsUntilAsked > 0))
				{
					--io_controller.pollsUntilAsked;
					return;
				}
				Win32::sXInputState state{};
				const std::uint32_t result = getState(i_index, &state);
				const std::uint64_t ticks = Now();
				if (result != ERROR_SUCCESS)
				{
					if (io_controller.isConnected)
					{
						PadState::Disconnect(io_controller.padIndex, ticks);
						io_controller.isConnected = false;
					}
					io_controller.pollsUntilAsked = EmptyPollInterval;
					return;
				}
				if (!io_controller.isConnected)
				{
					if (!PadState::Connect("XInput controller " + std::to_string(i_index + 1), io_controller.padIndex))
					{
						io_controller.pollsUntilAsked = EmptyPollInterval;
						return;
					}
					io_controller.isConnected = true;
					io_controller.packetNumber = state.packetNumber - 1;
				}
				if (state.packetNumber == io_controller.packetNumber)
				{
					return;
				}
				io_controller.packetNumber = state.packetNumber;
				// Releases first, so a button that moved from one to another within a poll reads in its order
				for (const bool isDownPass : { false, true })
				{
					for (const sButtonBit& bit : ButtonBits)
					{
						const bool isDown = (state.buttons & bit.bit) != 0;
						if (isDown == isDownPass)
						{
							PadState::SetButton(io_controller.padIndex, bit.button, isDown, ticks);
						}
					}
					const bool isLeftDown = state.leftTrigger > XINPUT_GAMEPAD_TRIGGER_THRESHOLD;
					const bool isRightDown = state.rightTrigger > XINPUT_GAMEPAD_TRIGGER_THRESHOLD;
					if (isLeftDown == isDownPass)
					{
						PadState::SetButton(io_controller.padIndex, ePadButton::LeftTrigger, isLeftDown, ticks);
					}
					if (isRightDown == isDownPass)
					{
						PadState::SetButton(io_controller.padIndex, ePadButton::RightTrigger, isRightDown, ticks);
					}
				}
			}

			std::mutex mutex;
			bool isRunning = false;
			std::thread thread;
			HANDLE stopEvent = nullptr;
			HMODULE library = nullptr;
			Win32::tXInputGetState getState = nullptr;
		};

		cReader& GetReader()
		{
			// Never destroyed: StopPadReader may come from an exit handler
			static cReader* const reader = new cReader;
			return *reader;
		}
	}

	bool StartPadReader()
	{
		return GetReader().Start();
	}

	void StopPadReader()
	{
		GetReader().Stop();
	}

	void Win32::SetXInputGetStateForTests(const tXInputGetState i_getState)
	{
		s_testGetState.store(i_getState);
	}

	std::uint64_t Win32::GetPadPollCount()
	{
		return s_pollCount.load();
	}
}

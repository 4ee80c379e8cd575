// Every key going down or up, for the whole system: Raw Input with RIDEV_INPUTSINK reaches a window
// of this reader's own even while another program has the focus. The window is message-only and its
// thread does nothing else, so a busy or blocked loop never delays the keys, and each key is stamped
// with the counter as it arrives.
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Win32/Win32Internal.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace quellon::Platform::Win32
{
	namespace
	{
		constexpr wchar_t s_readerClassName[] = L"quellon key transitions";

		class cKeyEventReader
		{
		public:
			// Returns once the window is registered for the keys (or failed), so a key pressed after
			// it is never missed
			bool Start()
			{
				m_ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
				if (!m_ready)
				{
					m_why = "no event could be made for the start of the reader of key events";
					return false;
				}
				m_thread = std::thread([this] { Read(); });
				::WaitForSingleObject(m_ready, INFINITE);
				::CloseHandle(m_ready);
				m_ready = nullptr;
				if (!m_isReading)
				{
					m_thread.join();
				}
				return m_isReading;
			}

			const char* GetWhy() const { return m_why; }

			~cKeyEventReader()
			{
				if (m_thread.joinable())
				{
					::PostMessageW(m_window.load(), WM_CLOSE, 0, 0);
					m_thread.join();
				}
			}

		private:
			static LRESULT CALLBACK Procedure(const HWND i_window, const UINT i_message, const WPARAM i_wParam, const LPARAM i_lParam)
			{
				if (i_message == WM_INPUT)
				{
					auto* const reader = reinterpret_cast<cKeyEventReader*>(::GetWindowLongPtrW(i_window, GWLP_USERDATA));
					if (reader)
					{
						reader->Handle(reinterpret_cast<HRAWINPUT>(i_lParam));
					}
					// The default handling cleans up after the input
					return ::DefWindowProcW(i_window, i_message, i_wParam, i_lParam);
				}
				if (i_message == WM_CLOSE)
				{
					::DestroyWindow(i_window);
					return 0;
				}
				if (i_message == WM_DESTROY)
				{
					::PostQuitMessage(0);
					return 0;
				}
				return ::DefWindowProcW(i_window, i_message, i_wParam, i_lParam);
			}

			void Read()
			{
				HMODULE module = nullptr;
				::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, reinterpret_cast<LPCWSTR>(&Procedure),
					&module);
				WNDCLASSEXW windowClass{};
				windowClass.cbSize = sizeof(windowClass);
				windowClass.lpfnWndProc = Procedure;
				windowClass.hInstance = module;
				windowClass.lpszClassName = s_readerClassName;
				const ATOM atom = ::RegisterClassExW(&windowClass);
				const HWND window = (atom != 0) ? ::CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr) : nullptr;
				if (!window)
				{
					m_why = "no window could be made for the key events";
					Finish(atom, module);
					return;
				}
				::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
				RAWINPUTDEVICE device{};
				device.usUsagePage = 0x01;    // generic desktop
				device.usUsage = 0x06;        // keyboard
				device.dwFlags = RIDEV_INPUTSINK;
				device.hwndTarget = window;
				if (!::RegisterRawInputDevices(&device, 1, sizeof(device)))
				{
					m_why = "the system refused to send raw key events";
					::DestroyWindow(window);
					Finish(atom, module);
					return;
				}
				m_window.store(window);
				m_isReading = true;
				::SetEvent(m_ready);
				MSG message{};
				while (::GetMessageW(&message, nullptr, 0, 0) > 0)
				{
					::DispatchMessageW(&message);
				}
				device.dwFlags = RIDEV_REMOVE;
				device.hwndTarget = nullptr;
				::RegisterRawInputDevices(&device, 1, sizeof(device));
				::UnregisterClassW(MAKEINTATOM(atom), module);
			}

			void Finish(const ATOM i_atom, const HMODULE i_module)
			{
				if (i_atom != 0)
				{
					::UnregisterClassW(MAKEINTATOM(i_atom), i_module);
				}
				::SetEvent(m_ready);
			}

			void Handle(const HRAWINPUT i_input)
			{
				std::uint64_t ticks = 0;
				QueryPerformanceCounter(ticks);
				RAWINPUT input{};
				UINT size = sizeof(input);
				if ((::GetRawInputData(i_input, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) || (input.header.dwType != RIM_TYPEKEYBOARD))
				{
					return;
				}
				const std::uint32_t virtualKey = input.data.keyboard.VKey;
				// 0xFF: a key of no virtual key (a part of a longer sequence)
				if ((virtualKey == 0) || (virtualKey >= 0xFF))
				{
					return;
				}
				const bool isDown = (input.data.keyboard.Flags & RI_KEY_BREAK) == 0;
				// A held key's repeats are no new transitions
				bool& wasDown = m_isDown[virtualKey];
				if (isDown == wasDown)
				{
					return;
				}
				wasDown = isDown;
				sInputTransition transition;
				transition.ticks = ticks;
				transition.code = static_cast<std::int32_t>(virtualKey);
				transition.isDown = isDown;
				PushInputTransition(transition);
			}

			HANDLE m_ready = nullptr;
			std::thread m_thread;
			std::atomic<HWND> m_window{ nullptr };
			bool m_isReading = false;
			const char* m_why = "";
			// The reader thread's own
			std::array<bool, 256> m_isDown{};
		};

		std::once_flag s_started;
		std::atomic<bool> s_isReading{ false };
		const char* s_why = "";
		// Destroyed at the process's end, which ends the thread and its window
		cKeyEventReader s_reader;
	}
}

bool quellon::Platform::StartKeyTransitions(const char** const o_why)
{
	std::call_once(Win32::s_started, []
		{
			const bool isStarted = Win32::s_reader.Start();
			Win32::s_why = Win32::s_reader.GetWhy();
			Win32::s_isReading.store(isStarted);
		});
	if (o_why)
	{
		*o_why = Win32::s_why;
	}
	return Win32::s_isReading.load();
}

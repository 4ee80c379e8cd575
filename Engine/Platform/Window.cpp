// The front of classes and windows for the backends that keep them in the process: arguments and
// handles checked here once, the records kept here, the procedure called here in the order that
// Window.h promises; the backend's hooks (Hooks.h) do only what its system must.
#include "Engine/Platform/Hooks.h"
#include "Engine/Platform/WindowArguments.h"

#include <cerrno>

namespace quellon::Platform
{
	tAtom RegisterWindowClass(const sWindowClass& i_class)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::RegisterWindowClass))
		{
			return 0;
		}
		if (!IsUsableWindowClass(i_class))
		{
			SetLastError(EINVAL);
			return 0;
		}
		return Front::AddClass(i_class);
	}

	bool UnregisterWindowClass(const tAtom i_class, const tInstance i_instance)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::UnregisterWindowClass))
		{
			return false;
		}
		return Front::RemoveClass(i_class, i_instance);
	}

	tWindow CreateWindow(const tAtom i_class, const char* const i_title, const eWindowStyle i_style, const tInstance i_instance,
		void* const i_creationParameter)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::CreateWindow))
		{
			return nullptr;
		}
		Front::sClassRecord windowClass;
		if (!Front::FindClass(i_class, i_instance, windowClass))
		{
			return nullptr;
		}
		Front::sWindowRecord record;
		if (!Hooks::CreateNativeWindow(windowClass, i_title, i_style, record.native))
		{
			return nullptr;
		}
		record.classAtom = i_class;
		record.style = i_style;
		record.thread = GetCurrentThreadId();
		record.procedure = windowClass.procedure;
		record.instance = i_instance;
		// Known before NcCreate, so that the procedure can store its data on the window
		const tWindow window = Front::AddWindow(record);

		// An earlier failure must not pass for the reason why the procedure refused the window
		SetLastError(0);
		sCreateStruct createStruct;
		createStruct.creationParameter = i_creationParameter;
		if (record.procedure(window, Messages::NcCreate, 0, reinterpret_cast<std::intptr_t>(&createStruct)) == 0)
		{
			// The procedure's own last error stays; a refusal that gave none still fails with one
			const std::uint32_t error = (GetLastError() != 0) ? GetLastError() : static_cast<std::uint32_t>(ECANCELED);
			// As with any destroyed window, the procedure sees NcDestroy last
			record.procedure(window, Messages::NcDestroy, 0, 0);
			Front::RemoveWindow(window);
			Hooks::DestroyNativeWindow(record);
			SetLastError(error);
			return nullptr;
		}
		return window;
	}

	bool DestroyWindow(const tWindow i_window)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::DestroyWindow))
		{
			return false;
		}
		Front::sWindowRecord record;
		switch (Front::BeginDestruction(i_window, record))
		{
		case Front::eDestruction::Refused:
			return false;
		case Front::eDestruction::UnderWay:
			return true;
		case Front::eDestruction::Begun:
			break;
		}
		record.procedure(i_window, Messages::Destroy, 0, 0);
		record.procedure(i_window, Messages::NcDestroy, 0, 0);
		Front::RemoveWindow(i_window);
		Hooks::DestroyNativeWindow(record);
		return true;
	}

	std::intptr_t DefaultWindowProcedure(const tWindow i_window, const std::uint32_t i_message, const std::uintptr_t, const std::intptr_t i_lParam)
	{
		switch (i_message)
		{
		// Creation goes on unless a procedure refuses it
		case Messages::NcCreate:
			return 1;
		case Messages::Close:
			DestroyWindow(i_window);
			return 0;
		case Messages::SetText:
		{
			Front::sWindowRecord record;
			return (Front::FindWindow(i_window, record) && Hooks::SetWindowText(record, reinterpret_cast<const char*>(i_lParam))) ? 1 : 0;
		}
		default:
			return 0;
		}
	}

	void* SetWindowUserData(const tWindow i_window, void* const i_userData)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::SetWindowUserData))
		{
			return nullptr;
		}
		// Success leaves the last error alone: 0 with no error means that the previous value was 0
		void* previous = nullptr;
		return Front::ExchangeUserData(i_window, i_userData, previous) ? previous : nullptr;
	}

	void* GetWindowUserData(const tWindow i_window)
	{
		Front::sWindowRecord record;
		return Front::FindWindow(i_window, record) ? record.userData : nullptr;
	}

	bool GetWindowRect(const tWindow i_window, sRect& o_rect)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::GetWindowRect))
		{
			return false;
		}
		Front::sWindowRecord record;
		return Front::FindWindow(i_window, record) && Hooks::GetWindowRect(record, o_rect);
	}

	bool GetClientRect(const tWindow i_window, sRect& o_rect)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::GetClientRect))
		{
			return false;
		}
		Front::sWindowRecord record;
		return Front::FindWindow(i_window, record) && Hooks::GetClientRect(record, o_rect);
	}

	bool MoveWindow(const tWindow i_window, const std::int32_t i_x, const std::int32_t i_y, const std::int32_t i_width, const std::int32_t i_height,
		const bool i_repaint)
	{
		if (Hooks::FailOnDemand(Hooks::eFailableCall::MoveWindow))
		{
			return false;
		}
		Front::sWindowRecord record;
		return Front::FindWindow(i_window, record) && Hooks::MoveWindow(record, i_x, i_y, i_width, i_height, i_repaint);
	}

	void ShowWindow(const tWindow i_window, const std::int32_t i_showCommand)
	{
		Front::sWindowRecord record;
		if (Front::FindWindow(i_window, record) && (record.style != eWindowStyle::Hidden))
		{
			Hooks::ShowWindow(record, i_showCommand);
		}
	}

	tInstance GetProgramInstance()
	{
		// Its address stands for the program
		static char s_programInstance = 0;
		return &s_programInstance;
	}
}

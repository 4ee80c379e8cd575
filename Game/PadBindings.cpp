/*
 * Holds which pad button acts as which key, in one atomic per row of Bindings, and turns a pressed
 * button back into its keys. Load puts every row at its default, then overwrites those for which
 * the settings name a real button; GetButton and GetBoundKeys read the same atomics. Waiting pad
 * notices are drained into the log here too, their names escaped and shortened as the settings'
 * values are.
 */
#include "Game/PadBindings.h"

#include "Engine/Application/SettingsStrings.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Text.h"

#include <array>
#include <atomic>
#include <string>

namespace quellon::PadBindings
{
	namespace
	{
		// Written by Load on the main thread before the loop starts, read by the loop's thread
		std::array<std::atomic<Platform::ePadButton>, BindingCount>& GetButtons()
		{
			static std::array<std::atomic<Platform::ePadButton>, BindingCount> s_buttons;
			// Runs once, on the first call, so a read before Load already finds the defaults.
			static const bool s_isSet = []
			{
				for (std::size_t index = 0; index < BindingCount; ++index)
				{
					s_buttons[index].store(Bindings[index].defaultButton);
				}
				return true;
			}();
			static_cast<void>(s_isSet);
			return s_buttons;
		}

		// A name from outside (a device's, or the settings' text) made safe for one line of the log
		std::string ForTheLog(const std::string& i_text)
		{
			// Escaped first, so the shortening works on the text as it will be printed.
			return Text::ShortenForASentence(Text::EscapeControlBytes(i_text));
		}

		std::string ListButtonNames()
		{
			std::string names;
			for (std::size_t index = 0; index < Platform::PadButtonCount; ++index)
			{
				names += (index == 0) ? "" : ", ";
				names += Platform::GetPadButtonName(static_cast<Platform::ePadButton>(index));
			}
			return names;
		}
	}

	void UseDefaults()
	{
		for (std::size_t index = 0; index < BindingCount; ++index)
		{
			GetButtons()[index].store(Bindings[index].defaultButton);
		}
	}

	void Load()
	{
		// Undoes what an earlier Load bound, since the rows skipped below aren't written again.
		UseDefaults();
		for (std::size_t index = 0; index < BindingCount; ++index)
		{
			const sBinding& binding = Bindings[index];
			std::string name;
			// A value of another type is logged by the settings; an unset one is no news
			if (Settings::ReadString(binding.settingName, name).IsFailure())
			{
				continue;
			}
			Platform::ePadButton button = binding.defaultButton;
			if (!Platform::FindPadButton(name.c_str(), button))
			{
				Log::Message("The user settings file settings.ini specifies \"%s\" for %s instead of a pad button (%s); its default (%s) stays", ForTheLog(name).c_str(),
					binding.settingName, ListButtonNames().c_str(), Platform::GetPadButtonName(binding.defaultButton));
				continue;
			}
			GetButtons()[index].store(button);
			Log::Message("User settings bound %s to the pad button %s", binding.settingName, Platform::GetPadButtonName(button));
		}
	}

	Platform::ePadButton GetButton(const std::size_t i_binding)
	{
		return (i_binding < BindingCount) ? GetButtons()[i_binding].load() : Platform::ePadButton::Count;
	}

	// Scans every row, so the count can't pass the array's BindingCount entries; those past the
	// count are left unwritten. With padJump bound to West and the rest at their defaults, West
	// gives KeyJ, then Space, and South gives 0 keys.
	std::size_t GetBoundKeys(const Platform::ePadButton i_button, std::int32_t (&o_virtualKeys)[BindingCount])
	{
		std::size_t count = 0;
		for (std::size_t index = 0; index < BindingCount; ++index)
		{
			if (GetButtons()[index].load() == i_button)
			{
				o_virtualKeys[count++] = Bindings[index].virtualKey;
			}
		}
		return count;
	}

	void LogPadNotices()
	{
		// Has no step of its own: the loop ends when TakePadNotice returns false.
		for (Platform::sPadNotice notice; Platform::TakePadNotice(notice);)
		{
			switch (notice.kind)
			{
			case Platform::sPadNotice::eKind::Connected:
				Log::Message("Connected pad %s", ForTheLog(notice.name).c_str());
				break;
			case Platform::sPadNotice::eKind::Disconnected:
				Log::Message("Disconnected pad %s", ForTheLog(notice.name).c_str());
				break;
			case Platform::sPadNotice::eKind::CantOpen:
				Log::Error("The pad %s can't be opened: %s", ForTheLog(notice.name).c_str(), ForTheLog(notice.reason).c_str());
				break;
			}
		}
	}
}

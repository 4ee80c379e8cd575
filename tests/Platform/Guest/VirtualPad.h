/*
 * Registers a gamepad with the kernel through uinput, so that a pad reader meets it as it would a
 * plugged-in one. The constructor declares the buttons and hat axes and then creates the device;
 * GetNodePath waits for its event node, Key and Hat send input, and Pull or the destructor takes
 * it away. The descriptor ties these together, and -1 means there is no pad. Separately, a
 * function gives up root's file overrides, so that tests can close a node by its permissions.
 */
#pragma once

// Virtual pads made through /dev/uinput, for the cases that run in the pad guest
// (tools/scripts/pad-guest.sh): a standard gamepad's buttons and a hat d-pad
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/uinput.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace quellon::Tests
{
	using namespace std::chrono_literals;

	class cVirtualPad
	{
	public:
		explicit cVirtualPad(const char* const i_name)
		{
			fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
			if (fd < 0)
			{
				ADD_FAILURE() << "/dev/uinput can't be opened: " << std::strerror(errno);
				return;
			}
			// Everything is declared before UI_DEV_CREATE, as the kernel takes no more
			// capabilities afterwards. The && chain stops at the first failure, which leaves that
			// call's errno for the message below.
			bool isSet = (ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0) && (ioctl(fd, UI_SET_EVBIT, EV_ABS) == 0) && (ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0);
			for (int code = BTN_SOUTH; code <= BTN_THUMBR; ++code)
			{
				isSet = isSet && (ioctl(fd, UI_SET_KEYBIT, code) == 0);
			}
			for (const int axis : { ABS_HAT0X, ABS_HAT0Y })
			{
				uinput_abs_setup setup{};
				setup.code = static_cast<std::uint16_t>(axis);
				setup.absinfo.minimum = -1;
				setup.absinfo.maximum = 1;
				isSet = isSet && (ioctl(fd, UI_SET_ABSBIT, axis) == 0) && (ioctl(fd, UI_ABS_SETUP, &setup) == 0);
			}
			uinput_setup setup{};
			setup.id.bustype = BUS_USB;
			setup.id.vendor = 0x1234;
			setup.id.product = 0x5678;
			// The struct starts zeroed and its last byte is never written, so a name that is too
			// long is cut but still terminated.
			std::strncpy(setup.name, i_name, UINPUT_MAX_NAME_SIZE - 1);
			isSet = isSet && (ioctl(fd, UI_DEV_SETUP, &setup) == 0) && (ioctl(fd, UI_DEV_CREATE) == 0);
			if (!isSet)
			{
				ADD_FAILURE() << "The virtual pad can't be made: " << std::strerror(errno);
			}
			isCreated = isSet;
		}
		~cVirtualPad() { Pull(); }
		cVirtualPad(const cVirtualPad&) = delete;
		cVirtualPad& operator=(const cVirtualPad&) = delete;

		void Pull()
		{
			if (fd >= 0)
			{
				if (isCreated)
				{
					ioctl(fd, UI_DEV_DESTROY);
				}
				close(fd);
				// Makes a second call do nothing, so a test may pull the pad itself before the
				// destructor runs.
				fd = -1;
			}
		}

		// /dev/input/eventN, once the kernel made it
		std::string GetNodePath() const
		{
			char sysName[64] = {};
			// Gives the input device's name, such as input7; its event node has a number of its
			// own, so the folder has to be searched for it.
			if (ioctl(fd, UI_GET_SYSNAME(sizeof(sysName)), sysName) < 0)
			{
				return {};
			}
			const std::string folder = std::string("/sys/devices/virtual/input/") + sysName;
			const auto end = std::chrono::steady_clock::now() + 20s;
			while (std::chrono::steady_clock::now() < end)
			{
				if (DIR* const entries = opendir(folder.c_str()))
				{
					std::string node;
					while (const dirent* const entry = readdir(entries))
					{
						if (std::strncmp(entry->d_name, "event", 5) == 0)
						{
							node = entry->d_name;
						}
					}
					closedir(entries);
					struct stat status{};
					// The sysfs entry can be there before the node in /dev, so both are needed
					// before the path is returned.
					if (!node.empty() && (stat(("/dev/input/" + node).c_str(), &status) == 0))
					{
						return "/dev/input/" + node;
					}
				}
				std::this_thread::sleep_for(10ms);
			}
			return {};
		}

		void Send(const int i_type, const int i_code, const int i_value)
		{
			input_event event{};
			event.type = static_cast<std::uint16_t>(i_type);
			event.code = static_cast<std::uint16_t>(i_code);
			event.value = i_value;
			ASSERT_EQ(write(fd, &event, sizeof(event)), static_cast<ssize_t>(sizeof(event))) << std::strerror(errno);
		}
		void Sync() { Send(EV_SYN, SYN_REPORT, 0); }
		void Key(const int i_code, const bool i_isDown)
		{
			// Readers treat events as one report only at SYN_REPORT, hence the Sync after each
			// change.
			Send(EV_KEY, i_code, i_isDown ? 1 : 0);
			Sync();
		}
		void Hat(const int i_axis, const int i_value)
		{
			Send(EV_ABS, i_axis, i_value);
			Sync();
		}

	private:
		int fd = -1;
		bool isCreated = false;
	};

	// The guest runs everything as root, whom a node's permissions don't stop: the file permission
	// overrides are dropped first (threads inherit this), so a node with no permissions is closed to
	// the program as it would be to a user
	inline void DropFilePermissionOverrides()
	{
		__user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
		__user_cap_data_struct data[2] = {};
		if (syscall(SYS_capget, &header, data) == 0)
		{
			// Both capabilities have numbers below 32, so their bits are in the first of the two
			// words.
			data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
			if (syscall(SYS_capset, &header, data) != 0)
			{
				std::fprintf(stderr, "The file permission overrides can't be dropped: %s\n", std::strerror(errno));
			}
		}
	}
}

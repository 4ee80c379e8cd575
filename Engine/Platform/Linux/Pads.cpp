// Pads through evdev: the nodes of /dev/input whose keys are a gamepad's or a stick's buttons, read
// on a thread of their own. inotify on /dev/input tells of nodes that come, go or change their
// permissions, so a pad plugged in later is found and one that can now be opened is retried.
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/ErrorText.h"
#include "Engine/Platform/PadState.h"
#include "Engine/Platform/Time.h"
#include "Engine/Platform/Types.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quellon::Platform
{
	namespace
	{
		constexpr const char* InputFolder = "/dev/input";
		constexpr int NoButton = -1;
		// A node that appears is often closed to the user for a moment, until udev gives it its group
		// and the seat's access: only a node that still can't be opened after this is named
		constexpr auto PermissionGrace = std::chrono::seconds(2);

		// The button a key code stands for on a pad, or NoButton
		int MapKey(const unsigned int i_code)
		{
			switch (i_code)
			{
			case BTN_SOUTH: return static_cast<int>(ePadButton::South);
			case BTN_EAST: return static_cast<int>(ePadButton::East);
			case BTN_WEST: return static_cast<int>(ePadButton::West);
			case BTN_NORTH: return static_cast<int>(ePadButton::North);
			case BTN_TL: return static_cast<int>(ePadButton::LeftShoulder);
			case BTN_TR: return static_cast<int>(ePadButton::RightShoulder);
			case BTN_TL2: return static_cast<int>(ePadButton::LeftTrigger);
			case BTN_TR2: return static_cast<int>(ePadButton::RightTrigger);
			case BTN_SELECT: return static_cast<int>(ePadButton::Select);
			case BTN_START: return static_cast<int>(ePadButton::Start);
			case BTN_MODE: return static_cast<int>(ePadButton::Mode);
			case BTN_THUMBL: return static_cast<int>(ePadButton::LeftStick);
			case BTN_THUMBR: return static_cast<int>(ePadButton::RightStick);
			case BTN_DPAD_UP: return static_cast<int>(ePadButton::Up);
			case BTN_DPAD_DOWN: return static_cast<int>(ePadButton::Down);
			case BTN_DPAD_LEFT: return static_cast<int>(ePadButton::Left);
			case BTN_DPAD_RIGHT: return static_cast<int>(ePadButton::Right);
			// Pads whose driver gives the d-pad as the first extra buttons
			case BTN_TRIGGER_HAPPY1: return static_cast<int>(ePadButton::Left);
			case BTN_TRIGGER_HAPPY2: return static_cast<int>(ePadButton::Right);
			case BTN_TRIGGER_HAPPY3: return static_cast<int>(ePadButton::Up);
			case BTN_TRIGGER_HAPPY4: return static_cast<int>(ePadButton::Down);
			default: break;
			}
			// Arcade sticks on a generic encoder number their buttons as a joystick's: they take the
			// standard layout's buttons in its order
			if ((i_code >= BTN_TRIGGER) && (i_code <= BTN_BASE4))
			{
				return static_cast<int>(i_code - BTN_TRIGGER);
			}
			return NoButton;
		}

		bool IsPadKey(const unsigned int i_code)
		{
			return ((i_code >= BTN_JOYSTICK) && (i_code <= BTN_THUMBR)) || ((i_code >= BTN_DPAD_UP) && (i_code <= BTN_DPAD_RIGHT))
				|| ((i_code >= BTN_TRIGGER_HAPPY1) && (i_code <= BTN_TRIGGER_HAPPY40));
		}

		constexpr std::size_t LongBits = sizeof(unsigned long) * CHAR_BIT;
		bool TestBit(const unsigned long* const i_bits, const unsigned int i_bit)
		{
			return ((i_bits[i_bit / LongBits] >> (i_bit % LongBits)) & 1u) != 0;
		}

		// By the node's device number, so any name of the node finds its device
		std::string ReadSysfsLine(const std::string& i_node, const char* const i_file)
		{
			struct stat status{};
			if ((stat((std::string(InputFolder) + "/" + i_node).c_str(), &status) != 0) || !S_ISCHR(status.st_mode))
			{
				return {};
			}
			const std::string path =
				"/sys/dev/char/" + std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev)) + "/device/" + i_file;
			std::string line;
			if (FILE* const file = std::fopen(path.c_str(), "re"))
			{
				char buffer[512];
				if (std::fgets(buffer, sizeof(buffer), file))
				{
					line = buffer;
					while (!line.empty() && ((line.back() == '\n') || (line.back() == '\r')))
					{
						line.pop_back();
					}
				}
				std::fclose(file);
			}
			return line;
		}

		// For a node that can't be opened: whether sysfs says that its keys are a pad's. Its words
		// are the kernel's longs in hexadecimal, the highest first.
		bool DoesSysfsSayPad(const std::string& i_node)
		{
			const std::string line = ReadSysfsLine(i_node, "capabilities/key");
			std::vector<unsigned long long> words;
			const char* text = line.c_str();
			while (*text != '\0')
			{
				char* end = nullptr;
				const unsigned long long word = std::strtoull(text, &end, 16);
				if (end == text)
				{
					break;
				}
				words.push_back(word);
				text = end;
			}
			constexpr unsigned int wordBits = 64;
			for (std::size_t index = 0; index < words.size(); ++index)
			{
				const unsigned long long word = words[words.size() - 1 - index];
				for (unsigned int bit = 0; bit < wordBits; ++bit)
				{
					if (((word >> bit) & 1u) && IsPadKey(static_cast<unsigned int>(index * wordBits + bit)))
					{
						return true;
					}
				}
			}
			return false;
		}

		std::string DescribeError(const int i_error)
		{
			std::string text;
			std::uint32_t formatError = 0;
			if (!GetErrorText(static_cast<std::uint32_t>(i_error), text, formatError))
			{
				text = "error " + std::to_string(i_error);
			}
			return text;
		}

		std::uint64_t Now()
		{
			std::uint64_t ticks = 0;
			QueryPerformanceCounter(ticks);
			return ticks;
		}

		struct sAxisButtons
		{
			unsigned int code = 0;
			// A hat: below 0 the first button, above 0 the second; a trigger: past the middle the first
			bool isHat = true;
			ePadButton lowButton = ePadButton::Count;
			ePadButton highButton = ePadButton::Count;
			std::int32_t middle = 0;
		};

		struct sDevice
		{
			int fd = -1;
			std::uint8_t padIndex = 0;
			bool hasMonotonicTimes = false;
			std::vector<sAxisButtons> axes;
		};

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
				wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
				if (wakeFd < 0)
				{
					SetLastError(static_cast<std::uint32_t>(errno));
					return false;
				}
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
				const std::uint64_t one = 1;
				while ((write(wakeFd, &one, sizeof(one)) < 0) && (errno == EINTR))
				{
				}
				thread.join();
				close(wakeFd);
				wakeFd = -1;
				isRunning = false;
			}

		private:
			void Run()
			{
				inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
				WatchInputFolder();
				Scan();
				std::vector<pollfd> polled;
				std::vector<std::string> polledNodes;
				for (;;)
				{
					polled.clear();
					polledNodes.clear();
					polled.push_back(pollfd{ wakeFd, POLLIN, 0 });
					polled.push_back(pollfd{ inotifyFd, POLLIN, 0 });
					for (const auto& [node, device] : devices)
					{
						polled.push_back(pollfd{ device.fd, POLLIN, 0 });
						polledNodes.push_back(node);
					}
					if (poll(polled.data(), polled.size(), GetPollTimeout()) < 0)
					{
						if (errno == EINTR)
						{
							continue;
						}
						break;
					}
					if (polled[0].revents != 0)
					{
						break;
					}
					for (std::size_t index = 2; index < polled.size(); ++index)
					{
						if (polled[index].revents != 0)
						{
							ReadDevice(polledNodes[index - 2]);
						}
					}
					if (polled[1].revents != 0)
					{
						ReadInotify();
					}
					RetryDueNodes();
				}
				for (auto& [node, device] : devices)
				{
					close(device.fd);
					PadState::Disconnect(device.padIndex, Now());
				}
				devices.clear();
				failures.clear();
				retries.clear();
				if (inotifyFd >= 0)
				{
					close(inotifyFd);
					inotifyFd = -1;
				}
				isFolderWatched = false;
			}

			// Before /dev/input exists (no input device yet), /dev is watched for it
			void WatchInputFolder()
			{
				if (inotifyFd < 0)
				{
					return;
				}
				if (inotify_add_watch(inotifyFd, InputFolder, IN_CREATE | IN_ATTRIB | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) >= 0)
				{
					isFolderWatched = true;
				}
				else if (!isDevWatched)
				{
					isDevWatched = inotify_add_watch(inotifyFd, "/dev", IN_CREATE | IN_MOVED_TO) >= 0;
				}
			}

			void Scan()
			{
				DIR* const folder = opendir(InputFolder);
				if (!folder)
				{
					return;
				}
				while (const dirent* const entry = readdir(folder))
				{
					if (std::strncmp(entry->d_name, "event", 5) == 0)
					{
						TryOpen(entry->d_name, true);
					}
				}
				closedir(folder);
			}

			void ReadInotify()
			{
				alignas(inotify_event) char buffer[4096];
				for (;;)
				{
					const ssize_t size = read(inotifyFd, buffer, sizeof(buffer));
					if (size <= 0)
					{
						return;
					}
					for (ssize_t offset = 0; offset < size;)
					{
						const auto* const event = reinterpret_cast<const inotify_event*>(buffer + offset);
						offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
						const std::string name = (event->len > 0) ? event->name : "";
						if (!isFolderWatched)
						{
							if (name == "input")
							{
								WatchInputFolder();
								Scan();
							}
							continue;
						}
						if (name.compare(0, 5, "event") != 0)
						{
							continue;
						}
						if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
						{
							Forget(name);
						}
						else if ((event->mask & (IN_CREATE | IN_MOVED_TO | IN_ATTRIB)) != 0)
						{
							TryOpen(name, false);
						}
					}
				}
			}

			// A failure is named at once when i_isNamedAtOnce (what was there at the start), else only if the
			// node still fails when its grace is over
			void TryOpen(const std::string& i_node, const bool i_isNamedAtOnce)
			{
				if (devices.count(i_node) != 0)
				{
					return;
				}
				const std::string path = std::string(InputFolder) + "/" + i_node;
				const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
				if (fd < 0)
				{
					const int error = errno;
					// Only a pad's node is worth a line: most of a desktop's other nodes are closed to users
					if ((error != ENOENT) && DoesSysfsSayPad(i_node))
					{
						if (i_isNamedAtOnce)
						{
							retries.erase(i_node);
							ReportFailure(i_node, path, error);
						}
						else if (retries.count(i_node) == 0)
						{
							retries.emplace(i_node, std::chrono::steady_clock::now() + PermissionGrace);
						}
					}
					return;
				}
				unsigned long keys[KEY_MAX / LongBits + 1] = {};
				bool isPad = false;
				if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof(keys)), keys) >= 0)
				{
					for (unsigned int code = 0; (code <= KEY_MAX) && !isPad; ++code)
					{
						isPad = TestBit(keys, code) && IsPadKey(code);
					}
				}
				if (!isPad)
				{
					close(fd);
					return;
				}
				char nameBuffer[256] = {};
				std::string name = (ioctl(fd, EVIOCGNAME(sizeof(nameBuffer) - 1), nameBuffer) >= 0) ? nameBuffer : "";
				if (name.empty())
				{
					name = path;
				}
				sDevice device;
				device.fd = fd;
				int clock = CLOCK_MONOTONIC;
				device.hasMonotonicTimes = ioctl(fd, EVIOCSCLOCKID, &clock) == 0;
				FindAxes(fd, keys, device);
				if (!PadState::Connect(name, device.padIndex))
				{
					close(fd);
					ReportFailure(i_node, path, 0, "there are already " + std::to_string(MaxPadCount) + " pads");
					return;
				}
				failures.erase(i_node);
				retries.erase(i_node);
				devices.emplace(i_node, std::move(device));
			}

			void ReportFailure(const std::string& i_node, const std::string& i_path, const int i_error, std::string i_reason = {})
			{
				if (i_reason.empty())
				{
					i_reason = DescribeError(i_error);
				}
				// Once per reason: a node's permissions change more than once while it is set up
				std::string& last = failures[i_node];
				if (last == i_reason)
				{
					return;
				}
				last = i_reason;
				std::string name = ReadSysfsLine(i_node, "name");
				PadState::CantOpen(name.empty() ? i_path : name + " (" + i_path + ")", i_reason);
			}

			// The d-pad as a hat, and triggers that are axes on pads without trigger buttons
			static void FindAxes(const int i_fd, const unsigned long* const i_keys, sDevice& io_device)
			{
				unsigned long axes[ABS_MAX / LongBits + 1] = {};
				if (ioctl(i_fd, EVIOCGBIT(EV_ABS, sizeof(axes)), axes) < 0)
				{
					return;
				}
				if (TestBit(axes, ABS_HAT0X))
				{
					io_device.axes.push_back(sAxisButtons{ ABS_HAT0X, true, ePadButton::Left, ePadButton::Right, 0 });
				}
				if (TestBit(axes, ABS_HAT0Y))
				{
					io_device.axes.push_back(sAxisButtons{ ABS_HAT0Y, true, ePadButton::Up, ePadButton::Down, 0 });
				}
				const auto addTrigger = [&](const unsigned int i_axis, const unsigned int i_key, const ePadButton i_button)
				{
					input_absinfo info{};
					if (TestBit(axes, i_axis) && !TestBit(i_keys, i_key) && (ioctl(i_fd, EVIOCGABS(i_axis), &info) >= 0) && (info.maximum > info.minimum))
					{
						io_device.axes.push_back(sAxisButtons{ i_axis, false, i_button, ePadButton::Count, info.minimum + (info.maximum - info.minimum) / 2 });
					}
				};
				addTrigger(ABS_Z, BTN_TL2, ePadButton::LeftTrigger);
				addTrigger(ABS_RZ, BTN_TR2, ePadButton::RightTrigger);
			}

			void ReadDevice(const std::string& i_node)
			{
				const auto found = devices.find(i_node);
				if (found == devices.end())
				{
					return;
				}
				sDevice& device = found->second;
				input_event events[64];
				for (;;)
				{
					const ssize_t size = read(device.fd, events, sizeof(events));
					if (size < 0)
					{
						if (errno == EINTR)
						{
							continue;
						}
						if ((errno == EAGAIN) || (errno == EWOULDBLOCK))
						{
							return;
						}
						// ENODEV: pulled out
						Forget(i_node);
						return;
					}
					if (size == 0)
					{
						Forget(i_node);
						return;
					}
					const std::uint64_t readTicks = Now();
					const std::size_t count = static_cast<std::size_t>(size) / sizeof(input_event);
					for (std::size_t index = 0; index < count; ++index)
					{
						const input_event& event = events[index];
						std::uint64_t ticks = readTicks;
						if (device.hasMonotonicTimes)
						{
							const std::uint64_t eventTicks = static_cast<std::uint64_t>(event.input_event_sec) * 1'000'000'000u + static_cast<std::uint64_t>(event.input_event_usec) * 1000u;
							// A time from after the reading can't be right; the reading's time then stands
							if (eventTicks <= readTicks)
							{
								ticks = eventTicks;
							}
						}
						Handle(device, event, ticks);
					}
				}
			}

			static void Handle(sDevice& io_device, const input_event& i_event, const std::uint64_t i_ticks)
			{
				if (i_event.type == EV_KEY)
				{
					const int button = MapKey(i_event.code);
					// 2 is the keyboard's repeat, which is no new press
					if ((button != NoButton) && (i_event.value != 2))
					{
						PadState::SetButton(io_device.padIndex, static_cast<ePadButton>(button), i_event.value != 0, i_ticks);
					}
				}
				else if (i_event.type == EV_ABS)
				{
					for (const sAxisButtons& axis : io_device.axes)
					{
						if (axis.code != i_event.code)
						{
							continue;
						}
						if (axis.isHat)
						{
							// The released side first, so a rocking d-pad gives up then down
							const bool isLow = i_event.value < 0;
							const bool isHigh = i_event.value > 0;
							PadState::SetButton(io_device.padIndex, isLow ? axis.highButton : axis.lowButton, false, i_ticks);
							PadState::SetButton(io_device.padIndex, isLow ? axis.lowButton : axis.highButton, isLow || isHigh, i_ticks);
						}
						else
						{
							PadState::SetButton(io_device.padIndex, axis.lowButton, i_event.value > axis.middle, i_ticks);
						}
					}
				}
				else if ((i_event.type == EV_SYN) && (i_event.code == SYN_DROPPED))
				{
					Resynchronize(io_device, i_ticks);
				}
			}

			// The kernel's buffer overflowed: the state now is read whole, so no button stays down
			static void Resynchronize(sDevice& io_device, const std::uint64_t i_ticks)
			{
				unsigned long keys[KEY_MAX / LongBits + 1] = {};
				if (ioctl(io_device.fd, EVIOCGKEY(sizeof(keys)), keys) >= 0)
				{
					bool isDown[PadButtonCount] = {};
					for (unsigned int code = 0; code <= KEY_MAX; ++code)
					{
						const int button = MapKey(code);
						if ((button != NoButton) && TestBit(keys, code))
						{
							isDown[button] = true;
						}
					}
					for (const sAxisButtons& axis : io_device.axes)
					{
						input_absinfo info{};
						if (ioctl(io_device.fd, EVIOCGABS(axis.code), &info) >= 0)
						{
							if (axis.isHat)
							{
								isDown[static_cast<int>(axis.lowButton)] |= info.value < 0;
								isDown[static_cast<int>(axis.highButton)] |= info.value > 0;
							}
							else
							{
								isDown[static_cast<int>(axis.lowButton)] |= info.value > axis.middle;
							}
						}
					}
					for (std::size_t button = 0; button < PadButtonCount; ++button)
					{
						PadState::SetButton(io_device.padIndex, static_cast<ePadButton>(button), isDown[button], i_ticks);
					}
				}
			}

			// Milliseconds until the next node's grace is over, or -1 for none
			int GetPollTimeout() const
			{
				if (retries.empty())
				{
					return -1;
				}
				auto next = retries.begin()->second;
				for (const auto& [node, due] : retries)
				{
					next = std::min(next, due);
				}
				const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count();
				return static_cast<int>(std::clamp<long long>(left + 1, 0, 60'000));
			}

			void RetryDueNodes()
			{
				const auto now = std::chrono::steady_clock::now();
				std::vector<std::string> due;
				for (const auto& [node, time] : retries)
				{
					if (time <= now)
					{
						due.push_back(node);
					}
				}
				for (const std::string& node : due)
				{
					retries.erase(node);
					TryOpen(node, true);
				}
			}

			void Forget(const std::string& i_node)
			{
				failures.erase(i_node);
				retries.erase(i_node);
				const auto found = devices.find(i_node);
				if (found == devices.end())
				{
					return;
				}
				close(found->second.fd);
				PadState::Disconnect(found->second.padIndex, Now());
				devices.erase(found);
			}

			std::mutex mutex;
			bool isRunning = false;
			std::thread thread;
			int wakeFd = -1;
			// The reader thread's own
			int inotifyFd = -1;
			bool isFolderWatched = false;
			bool isDevWatched = false;
			std::map<std::string, sDevice> devices;
			// The reason last reported for each node that couldn't be opened
			std::map<std::string, std::string> failures;
			// Nodes that couldn't be opened since they appeared, and when their grace is over
			std::map<std::string, std::chrono::steady_clock::time_point> retries;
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
}

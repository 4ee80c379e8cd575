// Drives the real program for a long session on an X display: random presses of the game's keys
// (Escape only at the end) at about 30 a second through XTEST, sampling the program's resident
// memory, its CPU time and its log's growth once a minute, then Escape and the time to exit.
//
//     quellon-soak <program> <working directory> <seconds>
//
// The working directory must hold (or link) data/. Prints one line per minute and a summary, passes
// on what the program wrote to standard error, and exits with the program's exit code, or 2 when
// the session couldn't be played.

#include "tests/Support/EndToEnd.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace
{
	using namespace quellon::TestSupport;
	using tClock = std::chrono::steady_clock;

	constexpr const char* WindowClass = "Pelko's QUELLON Game Main Window Class";
	constexpr std::int32_t Escape = 0x1B;
	// The eleven keys that drive the rules: 1 2 3 J K L Space Enter Backspace E T
	constexpr std::int32_t Keys[] = { '1', '2', '3', 'J', 'K', 'L', 0x20, 0x0D, 0x08, 'E', 'T' };
	constexpr auto PressPeriod = std::chrono::microseconds(1000000 / 30);
	constexpr std::uint32_t HoldMilliseconds = 12;

	// Resident memory in KiB from /proc/<pid>/status, or -1
	long ReadResidentKiB(const int i_processId)
	{
		std::ifstream status("/proc/" + std::to_string(i_processId) + "/status");
		std::string line;
		while (std::getline(status, line))
		{
			if (line.rfind("VmRSS:", 0) == 0)
			{
				return std::strtol(line.c_str() + 6, nullptr, 10);
			}
		}
		return -1;
	}

	// User plus system CPU seconds from /proc/<pid>/stat, or -1
	double ReadCpuSeconds(const int i_processId)
	{
		std::ifstream stat("/proc/" + std::to_string(i_processId) + "/stat");
		std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
		const auto close = text.rfind(')');
		if (close == std::string::npos)
		{
			return -1.0;
		}
		std::istringstream fields(text.substr(close + 2));
		std::string field;
		unsigned long user = 0, system = 0;
		// Fields 3.. after the name; utime and stime are fields 14 and 15
		for (int index = 3; index <= 15 && fields >> field; ++index)
		{
			if (index == 14) user = std::stoul(field);
			if (index == 15) system = std::stoul(field);
		}
		return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
	}

	struct sSample
	{
		double seconds = 0.0;
		long residentKiB = -1;
		double cpuSeconds = -1.0;
		std::uintmax_t logBytes = 0;
		std::size_t logLines = 0;
		std::uint64_t presses = 0;
	};

	sSample TakeSample(const int i_processId, const std::string& i_logPath, const tClock::time_point i_start, const std::uint64_t i_presses)
	{
		sSample sample;
		sample.seconds = std::chrono::duration<double>(tClock::now() - i_start).count();
		sample.residentKiB = ReadResidentKiB(i_processId);
		sample.cpuSeconds = ReadCpuSeconds(i_processId);
		std::error_code ignored;
		sample.logBytes = std::filesystem::file_size(i_logPath, ignored);
		std::ifstream log(i_logPath);
		std::string line;
		while (std::getline(log, line))
		{
			++sample.logLines;
		}
		sample.presses = i_presses;
		return sample;
	}

	void PrintSample(const sSample& i_sample, const sSample& i_previous)
	{
		const double minutes = (i_sample.seconds - i_previous.seconds) / 60.0;
		std::printf("  %6.0f s  rss %6ld KiB  log %9ju bytes %7zu lines  presses %7ju  per minute: %6.0f presses %6.0f log lines %5.2f cpu s\n",
			i_sample.seconds, i_sample.residentKiB, i_sample.logBytes, i_sample.logLines, static_cast<std::uintmax_t>(i_sample.presses),
			static_cast<double>(i_sample.presses - i_previous.presses) / minutes,
			static_cast<double>(i_sample.logLines - i_previous.logLines) / minutes, (i_sample.cpuSeconds - i_previous.cpuSeconds) / minutes);
		std::fflush(stdout);
	}
}

int main(const int i_argumentCount, char** const i_arguments)
{
	if (i_argumentCount != 4)
	{
		std::fprintf(stderr, "Usage: %s <program> <working directory> <seconds>\n", i_arguments[0]);
		return 2;
	}
	const double duration = std::atof(i_arguments[3]);
	std::string error;
	if (!EnsureDisplay(&error))
	{
		std::fprintf(stderr, "No X display: %s\n", error.c_str());
		return 2;
	}
	const std::string directory = i_arguments[2];
	const std::string logPath = directory + "/quellon.log";
	cChildProcess program;
	// Whatever the program wrote to standard error (a sanitizer's report, say) goes to ours, however
	// the session ends
	struct sForwardStandardError
	{
		cChildProcess& program;
		~sForwardStandardError()
		{
			const std::string text = program.GetStandardError();
			if (!text.empty())
			{
				std::fputs(text.c_str(), stderr);
			}
		}
	} forwardStandardError{ program };
	if (!program.Start(std::filesystem::absolute(i_arguments[1]).string(), directory))
	{
		std::fprintf(stderr, "The program couldn't be started: %s\n", program.GetStartError().c_str());
		return 2;
	}
	cX11Session x11;
	const tWindowId window = x11.WaitForWindowByClass(WindowClass, 30000);
	if (window == 0 || !WaitUntil([&] { return x11.GetTitle(window).value_or("").starts_with("Input Buffering"); }, 30000))
	{
		std::fprintf(stderr, "The game's window didn't come up\n");
		program.Kill();
		return 2;
	}
	const int processId = program.GetProcessId();
	std::mt19937 random(std::random_device{}());
	std::uniform_int_distribution<std::size_t> pickKey(0, std::size(Keys) - 1);

	const auto start = tClock::now();
	sSample previous = TakeSample(processId, logPath, start, 0);
	sSample firstMinute, lastMinute, lastBefore;
	std::uint64_t presses = 0;
	auto nextPress = start;
	auto nextSample = start + std::chrono::seconds(60);
	const auto end = start + std::chrono::duration_cast<tClock::duration>(std::chrono::duration<double>(duration));
	std::printf("Pressing random keys for %.0f s (program %d)\n", duration, processId);
	while (tClock::now() < end)
	{
		if (!program.IsRunning())
		{
			std::fprintf(stderr, "The program ended during the session (exit code %d, signal %d)\n", program.GetExitCode(),
				program.GetTerminatingSignal());
			return 2;
		}
		x11.TapKey(Keys[pickKey(random)], HoldMilliseconds);
		++presses;
		nextPress += PressPeriod;
		if (nextPress < tClock::now())
		{
			// Behind (a loaded machine): no catching up in bursts
			nextPress = tClock::now();
		}
		std::this_thread::sleep_until(nextPress);
		if (tClock::now() >= nextSample)
		{
			const sSample sample = TakeSample(processId, logPath, start, presses);
			PrintSample(sample, previous);
			if (firstMinute.seconds == 0.0)
			{
				firstMinute = sample;
			}
			lastBefore = previous;
			lastMinute = sample;
			previous = sample;
			nextSample += std::chrono::seconds(60);
		}
	}
	const sSample final = TakeSample(processId, logPath, start, presses);
	// The last sample may have been taken a moment ago, at the end of the last minute
	if (final.seconds - previous.seconds >= 1.0)
	{
		PrintSample(final, previous);
	}

	const auto escapeTime = tClock::now();
	x11.TapKey(Escape, 50);
	const bool ended = program.WaitForExit(15000);
	const double exitSeconds = std::chrono::duration<double>(tClock::now() - escapeTime).count();
	if (!ended)
	{
		std::fprintf(stderr, "The program didn't end within 15 s of Escape\n");
		program.Kill();
		return 2;
	}
	std::printf("Summary\n");
	std::printf("  presses: %ju in %.0f s (%.1f a second)\n", static_cast<std::uintmax_t>(presses), final.seconds,
		static_cast<double>(presses) / final.seconds);
	if (firstMinute.seconds > 0.0)
	{
		std::printf("  resident memory after the first minute: %ld KiB, at the end: %ld KiB\n", firstMinute.residentKiB, final.residentKiB);
		const double firstRate = static_cast<double>(firstMinute.logLines) / (firstMinute.seconds / 60.0);
		const double lastRate = static_cast<double>(lastMinute.logLines - lastBefore.logLines) / ((lastMinute.seconds - lastBefore.seconds) / 60.0);
		std::printf("  log lines per minute: first minute %.0f, last full minute %.0f\n", firstRate, lastRate);
		// The presses are random, so the lines per press is the steadier figure
		std::printf("  log lines per press: first minute %.3f, last full minute %.3f\n",
			static_cast<double>(firstMinute.logLines) / static_cast<double>(firstMinute.presses),
			static_cast<double>(lastMinute.logLines - lastBefore.logLines) / static_cast<double>(lastMinute.presses - lastBefore.presses));
	}
	std::printf("  log: %ju bytes, %zu lines\n", final.logBytes, final.logLines);
	std::printf("  exit code %d, %.3f s from Escape to exit\n", program.GetExitCode(), exitSeconds);
	return program.GetExitCode();
}

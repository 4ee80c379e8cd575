// The designer's loop at scale: a folder of generated ten-minute sessions (9,000 steps each, about a
// million key events in all) with their transcripts, replayed with `quellon-inputbuffer replay-all`.
// Prints the wall time, the CPU time and the peak resident memory of the replay-all process (from
// the system's own account of the finished child), and the lines it wrote.
//
//   quellon_replay_all_bench [sessions] [events per session]     (250 and 4000 unless given)
//
// The sessions are what a busy player does: presses of the four inputs in every mode and run mode,
// Enter to end attacks and landings, now and then a mode change, a clear, expiry or the run mode.
// Their transcripts are made by `replay` of each session first, which is timed too.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
	using tClock = std::chrono::steady_clock;

	struct sRun
	{
		int exitCode = -1;
		double wallSeconds = 0.0, cpuSeconds = 0.0;
		long peakKilobytes = 0;
	};

	// The tool with its arguments, standard output to a file; measured by wait4's account
	sRun RunTool(const std::vector<std::string>& i_arguments, const std::filesystem::path& i_output)
	{
		sRun run;
		const auto start = tClock::now();
		// What this process has buffered would be written by the child too
		std::fflush(stdout);
		const pid_t child = fork();
		if (child == 0)
		{
			std::vector<char*> argv;
			static std::string tool = QUELLON_INPUTBUFFER_TOOL;
			argv.push_back(tool.data());
			std::vector<std::string> arguments = i_arguments;
			for (auto& argument : arguments)
			{
				argv.push_back(argument.data());
			}
			argv.push_back(nullptr);
			if (std::freopen(i_output.c_str(), "w", stdout) == nullptr)
			{
				_exit(126);
			}
			execv(tool.c_str(), argv.data());
			_exit(127);
		}
		if (child < 0)
		{
			return run;
		}
		int status = 0;
		rusage usage{};
		if (wait4(child, &status, 0, &usage) != child)
		{
			return run;
		}
		run.wallSeconds = std::chrono::duration<double>(tClock::now() - start).count();
		run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
		run.peakKilobytes = usage.ru_maxrss;
		run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		return run;
	}

	// One ten-minute session of i_eventCount key events at random steps, the same for the same seed
	std::string MakeSession(const unsigned i_seed, const std::size_t i_eventCount)
	{
		constexpr unsigned StepCount = 9000;
		std::mt19937 random(i_seed);
		std::vector<unsigned> steps(i_eventCount);
		for (auto& step : steps)
		{
			step = std::uniform_int_distribution<unsigned>(0, StepCount)(random);
		}
		std::sort(steps.begin(), steps.end());
		std::string text = "quellon session 1\ntable\ncapacity 5\nduplicates no\ninput LightAttack window 0.8 priority 1\n"
						   "input HeavyAttack window 1 priority 2\ninput Dodge window 0.5 priority 3\ninput Jump window 1.5 priority 0\nend\n";
		// Weighted: mostly presses and Enter, sometimes a mode, rarely the rest
		const struct
		{
			const char* key;
			unsigned weight;
		} keys[]{ { "J", 30 }, { "K", 20 }, { "L", 12 }, { "Space", 12 }, { "Enter", 20 }, { "1", 1 }, { "2", 2 }, { "3", 2 }, { "Backspace", 1 },
			{ "E", 1 }, { "T", 1 } };
		unsigned totalWeight = 0;
		for (const auto& key : keys)
		{
			totalWeight += key.weight;
		}
		for (const unsigned step : steps)
		{
			unsigned pick = std::uniform_int_distribution<unsigned>(0, totalWeight - 1)(random);
			std::size_t k = 0;
			while (pick >= keys[k].weight)
			{
				pick -= keys[k].weight;
				++k;
			}
			text += std::to_string(step) + " key " + keys[k].key + "\n";
		}
		text += "steps " + std::to_string(StepCount) + "\n";
		return text;
	}

	std::size_t CountLines(const std::filesystem::path& i_path)
	{
		std::ifstream file(i_path);
		std::size_t count = 0;
		for (std::string line; std::getline(file, line);)
		{
			++count;
		}
		return count;
	}
}

int main(const int i_argumentCount, char** const i_arguments)
{
	const std::size_t sessionCount = (i_argumentCount > 1) ? std::strtoul(i_arguments[1], nullptr, 10) : 250;
	const std::size_t eventCount = (i_argumentCount > 2) ? std::strtoul(i_arguments[2], nullptr, 10) : 4000;
	if (sessionCount == 0 || eventCount == 0)
	{
		std::fprintf(stderr, "usage: quellon_replay_all_bench [sessions] [events per session]\n");
		return 2;
	}
	std::error_code error;
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quellon-replay-all-bench-" + std::to_string(getpid()));
	const std::filesystem::path cases = folder / "cases";
	std::filesystem::create_directories(cases, error);
	if (error)
	{
		std::fprintf(stderr, "The folder %s couldn't be made: %s\n", cases.c_str(), error.message().c_str());
		return 1;
	}

	std::uintmax_t sessionBytes = 0, transcriptBytes = 0;
	double replayWall = 0.0;
	long replayPeak = 0;
	int result = 0;
	for (std::size_t i = 0; i < sessionCount && result == 0; ++i)
	{
		char name[32];
		std::snprintf(name, sizeof(name), "s%04zu", i);
		const std::filesystem::path session = cases / (std::string(name) + ".session");
		std::ofstream(session, std::ios::binary) << MakeSession(static_cast<unsigned>(i) + 1, eventCount);
		const sRun replay = RunTool({ "replay", session.string() }, cases / (std::string(name) + ".transcript"));
		if (replay.exitCode != 0)
		{
			std::fprintf(stderr, "replay of %s failed with %d\n", session.c_str(), replay.exitCode);
			result = 1;
		}
		replayWall += replay.wallSeconds;
		replayPeak = std::max(replayPeak, replay.peakKilobytes);
		sessionBytes += std::filesystem::file_size(session);
		transcriptBytes += std::filesystem::file_size(cases / (std::string(name) + ".transcript"));
	}
	if (result == 0)
	{
		std::printf("%zu sessions of 9000 steps (10 minutes) and %zu key events each, %zu key events in all: %.1f MB of sessions, %.1f MB of transcripts\n",
			sessionCount, eventCount, sessionCount * eventCount, static_cast<double>(sessionBytes) / 1e6, static_cast<double>(transcriptBytes) / 1e6);
		std::printf("replay of each to make its transcript: %.2f s in all, peak memory of one %.1f MB\n", replayWall, static_cast<double>(replayPeak) / 1024.0);
		const sRun all = RunTool({ "replay-all", cases.string() }, folder / "replay-all.txt");
		const std::size_t lines = CountLines(folder / "replay-all.txt");
		std::printf("replay-all: exit %d, %zu lines, %.2f s wall, %.2f s CPU, peak memory %.1f MB\n", all.exitCode, lines, all.wallSeconds, all.cpuSeconds,
			static_cast<double>(all.peakKilobytes) / 1024.0);
		result = (all.exitCode == 0 && lines == sessionCount + 1) ? 0 : 1;
	}
	std::filesystem::remove_all(folder, error);
	return result;
}

// Run from anywhere: the files go to a temporary directory of their own.
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Sync/cEvent.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace
{
	using namespace quellon;

	// Both files are started over now and then, so a long run doesn't fill the disk
	constexpr std::int64_t s_linesPerFile = 200000;

	// Times one formatted log line per iteration. The library may call this function several times
	// while it looks for an iteration count, so each run begins by removing the log file.
	void LogMessage(benchmark::State& io_state)
	{
		std::filesystem::remove("quellon.log");
		std::int64_t lines = 0;
		for (auto _ : io_state)
		{
			Log::Message("Output: %s (%s) after %d steps", "LightAttack", "the previous action ended", static_cast<int>(lines));
			if (++lines % s_linesPerFile == 0)
			{
				io_state.PauseTiming();
				static_cast<void>(Log::CleanUp());
				std::filesystem::remove("quellon.log");
				static_cast<void>(Log::Initialize());
				io_state.ResumeTiming();
			}
		}
		static_cast<void>(Log::CleanUp());
	}
	BENCHMARK(LogMessage);

	// The baseline for LogMessage: the same text through stdio's own buffering, with no flush per
	// line.
	void PlainFprintf(benchmark::State& io_state)
	{
		std::FILE* file = std::fopen("plain.log", "w");
		std::int64_t lines = 0;
		for (auto _ : io_state)
		{
			std::fprintf(file, "Output: %s (%s) after %d steps\n", "LightAttack", "the previous action ended", static_cast<int>(lines));
			if (++lines % s_linesPerFile == 0)
			{
				io_state.PauseTiming();
				std::fclose(file);
				// Mode "w" empties the file, so nothing has to be removed first.
				file = std::fopen("plain.log", "w");
				io_state.ResumeTiming();
			}
		}
		std::fclose(file);
	}
	BENCHMARK(PlainFprintf);

	// One round trip per iteration: this thread signals ping and waits for pong
	void EventPingPong(benchmark::State& io_state)
	{
		// An automatic event resets when it releases a waiter, so every round trip starts with
		// both events unsignaled.
		Sync::cEvent ping, pong;
		static_cast<void>(ping.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled));
		static_cast<void>(pong.Create(Sync::eResetType::Automatic, Sync::eInitialState::NonSignaled));
		std::atomic<bool> stop{ false };
		std::thread partner(
			[&]
			{
				while (ping.Wait(Sync::NoTimeOut).IsSuccess() && !stop)
				{
					static_cast<void>(pong.Signal());
				}
			});
		for (auto _ : io_state)
		{
			static_cast<void>(ping.Signal());
			static_cast<void>(pong.Wait(Sync::NoTimeOut));
		}
		// Set before the last signal: the partner sits in a wait without time-out, and if it woke
		// to a false stop it would answer and wait again, and join would never return.
		stop = true;
		static_cast<void>(ping.Signal());
		partner.join();
	}
	BENCHMARK(EventPingPong)->UseRealTime();

	void BarePingPong(benchmark::State& io_state)
	{
		std::mutex mutex;
		std::condition_variable pingChanged, pongChanged;
		// The mutex guards these flags. They keep a signal that comes before its wait, and make a
		// spurious wake-up go back to waiting.
		bool isPingSet = false, isPongSet = false, stop = false;
		std::thread partner(
			[&]
			{
				std::unique_lock<std::mutex> lock(mutex);
				while (true)
				{
					pingChanged.wait(lock, [&] { return isPingSet; });
					isPingSet = false;
					if (stop)
					{
						return;
					}
					isPongSet = true;
					// Unlocked before the notify, so the woken thread needn't wait for this one to
					// release the mutex; the next wait needs it locked again.
					lock.unlock();
					pongChanged.notify_one();
					lock.lock();
				}
			});
		for (auto _ : io_state)
		{
			{
				std::lock_guard<std::mutex> lock(mutex);
				isPingSet = true;
			}
			pingChanged.notify_one();
			std::unique_lock<std::mutex> lock(mutex);
			pongChanged.wait(lock, [&] { return isPongSet; });
			isPongSet = false;
		}
		{
			std::lock_guard<std::mutex> lock(mutex);
			stop = true;
			isPingSet = true;
		}
		pingChanged.notify_one();
		partner.join();
	}
	BENCHMARK(BarePingPong)->UseRealTime();
}

int main(int i_argumentCount, char** i_arguments)
{
	const std::filesystem::path previous = std::filesystem::current_path();
	const std::filesystem::path directory = std::filesystem::temp_directory_path() /
		("quellon-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
	std::filesystem::create_directories(directory);
	// The benchmarks open their files by relative name, so this must come before they run.
	std::filesystem::current_path(directory);

	// As the program does: with a terminal for standard output, LogMessage includes the echo
	static_cast<void>(Log::EchoToTerminal());
	benchmark::Initialize(&i_argumentCount, i_arguments);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	static_cast<void>(Log::CleanUp());
	// Left before it is deleted, once the log is closed.
	std::filesystem::current_path(previous);
	std::filesystem::remove_all(directory);
	return 0;
}

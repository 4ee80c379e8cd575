#include "Engine/Foundation/LogEcho.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/System.h"
#include "Engine/Foundation/Text.h"
#include "Engine/Platform/Terminal.h"
#include "Engine/Platform/Threads.h"
#include "Engine/Platform/Types.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace
{
	// Some hundreds of lines: far more than a burst of presses logs, so a terminal that is merely
	// slow loses nothing
	constexpr std::size_t s_queueSize = 64 * 1024;
	// What the thread writes in one call, taken out of the queue at once
	constexpr std::size_t s_chunkSize = 4096;
	// How long the end of the process waits for a terminal that takes text slowly: short enough
	// not to hold up the end
	constexpr auto s_drainTimeout = std::chrono::milliseconds(500);
	// Where a write itself waits while the terminal takes nothing (a Windows console, a copy of
	// descriptor 1), a write that has not returned after this long waits for a paused terminal,
	// and the end waits for it no longer. A write to a terminal that reads takes far less.
	constexpr auto s_writeStallLimit = std::chrono::milliseconds(100);
	// How often a thread waiting for a paused terminal looks again
	constexpr std::uint32_t s_terminalWaitMilliseconds = 100;

	struct sState
	{
		std::mutex mutex;
		// Lines were queued, or dropped
		std::condition_variable queued;
		// The queue emptied, or the terminal stopped taking text
		std::condition_variable changed;
		quellon::Platform::tTerminal terminal = nullptr;
		bool canWritesWait = false;
		const char* lineEnd = "\n";
		std::size_t lineEndLength = 1;
		char queue[s_queueSize];
		std::size_t first = 0, count = 0;
		// Lines that found no room, not shown yet
		std::uint32_t droppedCount = 0;
		bool isWriting = false;
		bool isTerminalFull = false;
		// Only where writes can wait: a write is under way, and since when
		bool isInWrite = false;
		std::chrono::steady_clock::time_point writeStart;
		bool hasFailed = false;
		bool isFailureReported = false;
		std::uint32_t failure = 0;
	};

	// Never destroyed: lines logged by exit handlers still reach it, while its thread may still wait
	sState& GetState()
	{
		alignas(sState) static unsigned char s_storage[sizeof(sState)];
		static sState* const s_state = new (s_storage) sState();
		return *s_state;
	}

	// With the mutex held
	bool HasRoom(const sState& i_state, const std::size_t i_length)
	{
		return (s_queueSize - i_state.count) >= i_length;
	}

	void Append(sState& io_state, const char* const i_text, const std::size_t i_length)
	{
		std::size_t end = (io_state.first + io_state.count) % s_queueSize;
		const std::size_t firstPart = std::min(i_length, s_queueSize - end);
		std::memcpy(io_state.queue + end, i_text, firstPart);
		std::memcpy(io_state.queue, i_text + firstPart, i_length - firstPart);
		io_state.count += i_length;
	}

	void AppendLine(sState& io_state, const char* const i_text, const std::size_t i_length)
	{
		Append(io_state, i_text, i_length);
		Append(io_state, io_state.lineEnd, io_state.lineEndLength);
	}

	// "(N log lines not shown)", as the one line that stands for the lines that found no room
	std::size_t FormatDroppedNotice(const std::uint32_t i_count, char (&o_text)[64])
	{
		const int length = std::snprintf(o_text, sizeof(o_text), "(%u log line%s not shown)", i_count, (i_count == 1) ? "" : "s");
		return (length > 0) ? std::min(static_cast<std::size_t>(length), sizeof(o_text) - 1) : 0;
	}

	// The chunk goes out whole, however long the terminal pauses; false once it fails for good
	bool WriteChunk(sState& io_state, const char* i_text, std::size_t i_size)
	{
		using namespace quellon::Platform;
		while (i_size > 0)
		{
			std::uint32_t written = 0;
			if (io_state.canWritesWait)
			{
				std::lock_guard<std::mutex> lock(io_state.mutex);
				io_state.isInWrite = true;
				io_state.writeStart = std::chrono::steady_clock::now();
			}
			const eTerminalWrite outcome = WriteToTerminal(io_state.terminal, i_text, static_cast<std::uint32_t>(i_size), written);
			// Taken at once: the lock below may change it
			const std::uint32_t failure = (outcome == eTerminalWrite::Failed) ? GetLastError() : 0;
			if (io_state.canWritesWait)
			{
				std::lock_guard<std::mutex> lock(io_state.mutex);
				io_state.isInWrite = false;
			}
			switch (outcome)
			{
			case eTerminalWrite::Written:
				i_text += written;
				i_size -= written;
				break;
			case eTerminalWrite::Full:
			{
				{
					std::lock_guard<std::mutex> lock(io_state.mutex);
					io_state.isTerminalFull = true;
				}
				io_state.changed.notify_all();
				while (!WaitUntilTerminalTakesText(io_state.terminal, s_terminalWaitMilliseconds))
				{
				}
				std::lock_guard<std::mutex> lock(io_state.mutex);
				io_state.isTerminalFull = false;
				break;
			}
			case eTerminalWrite::Failed:
			{
				std::lock_guard<std::mutex> lock(io_state.mutex);
				io_state.failure = failure;
				return false;
			}
			}
		}
		return true;
	}

	std::uint32_t WriteQueuedLines(void*)
	{
		sState& state = GetState();
		char chunk[s_chunkSize];
		std::unique_lock<std::mutex> lock(state.mutex);
		while (true)
		{
			state.isWriting = false;
			state.changed.notify_all();
			state.queued.wait(lock, [&] { return (state.count > 0) || (state.droppedCount > 0); });
			if (state.count == 0)
			{
				// Everything before the dropped lines is out: the notice takes their place
				char notice[64];
				const std::size_t length = FormatDroppedNotice(state.droppedCount, notice);
				AppendLine(state, notice, length);
				state.droppedCount = 0;
			}
			const std::size_t size = std::min({ state.count, s_chunkSize, s_queueSize - state.first });
			std::memcpy(chunk, state.queue + state.first, size);
			state.first = (state.first + size) % s_queueSize;
			state.count -= size;
			state.isWriting = true;

			lock.unlock();
			const bool isWritten = WriteChunk(state, chunk, size);
			lock.lock();
			if (!isWritten)
			{
				// A terminal that is gone (a closed window, a hang-up) takes nothing more
				state.hasFailed = true;
				state.count = 0;
				state.droppedCount = 0;
				state.isWriting = false;
				state.changed.notify_all();
				return 1;
			}
		}
	}
}

quellon::cResultCode quellon::LogEcho::Start()
{
	sState& state = GetState();
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		if (state.terminal)
		{
			return ResultCodes::Success;
		}
	}
	Platform::tTerminal const terminal = Platform::OpenStandardOutputTerminal();
	if (!terminal)
	{
		// Not a terminal: nobody watches, and the file has every line
		return ResultCodes::Success;
	}
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		state.lineEnd = Platform::GetTerminalLineEnd();
		state.lineEndLength = std::strlen(state.lineEnd);
		state.canWritesWait = Platform::CanTerminalWritesWait(terminal);
		state.terminal = terminal;
	}
	const Platform::tThread thread = Platform::StartThread(&WriteQueuedLines, nullptr);
	if (!thread)
	{
		const std::uint32_t error = Platform::GetLastError();
		{
			std::lock_guard<std::mutex> lock(state.mutex);
			state.hasFailed = true;
			state.isFailureReported = true;
		}
		Log::Error("The log's lines can't be shown in the terminal: %s", System::GetLastErrorText(error).c_str());
		return ResultCodes::Failure;
	}
	// It runs for the rest of the process
	static_cast<void>(Platform::CloseThread(thread));
	return ResultCodes::Success;
}

void quellon::LogEcho::Queue(const char* const i_text, const std::size_t i_length)
{
	sState& state = GetState();
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		if (!state.terminal || state.hasFailed)
		{
			return;
		}
	}
	// Names from tables and sessions may hold bytes that would steer the terminal; the file keeps them
	std::string escaped;
	const char* text = i_text;
	std::size_t length = i_length;
	if (Text::HasControlBytes(std::string_view(i_text, i_length)))
	{
		escaped = Text::EscapeControlBytes(std::string_view(i_text, i_length));
		text = escaped.data();
		length = escaped.size();
	}
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		if (state.hasFailed)
		{
			return;
		}
		// Longer lines than the queue are impossible (the log cuts them far shorter)
		length = std::min(length, s_queueSize / 2);
		char notice[64];
		const std::size_t noticeLength = (state.droppedCount > 0) ? FormatDroppedNotice(state.droppedCount, notice) : 0;
		const std::size_t noticeSize = (noticeLength > 0) ? (noticeLength + state.lineEndLength) : 0;
		if (HasRoom(state, noticeSize + length + state.lineEndLength))
		{
			if (noticeLength > 0)
			{
				AppendLine(state, notice, noticeLength);
				state.droppedCount = 0;
			}
			AppendLine(state, text, length);
		}
		else
		{
			++state.droppedCount;
		}
	}
	state.queued.notify_one();
}

void quellon::LogEcho::ReportFailure()
{
	sState& state = GetState();
	std::uint32_t failure = 0;
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		if (!state.hasFailed || state.isFailureReported)
		{
			return;
		}
		state.isFailureReported = true;
		failure = state.failure;
	}
	// Into the file only: the echo is off now
	Log::Message("The terminal stopped taking the log's lines, so they go to the file only: %s", System::GetLastErrorText(failure).c_str());
}

void quellon::LogEcho::Drain()
{
	sState& state = GetState();
	std::unique_lock<std::mutex> lock(state.mutex);
	if (!state.terminal)
	{
		return;
	}
	using tClock = std::chrono::steady_clock;
	const auto deadline = tClock::now() + s_drainTimeout;
	while (!state.hasFailed && !state.isTerminalFull && ((state.count > 0) || (state.droppedCount > 0) || state.isWriting))
	{
		const auto now = tClock::now();
		if (now >= deadline)
		{
			return;
		}
		auto wakeUp = deadline;
		if (state.isInWrite)
		{
			const auto stalled = state.writeStart + s_writeStallLimit;
			if (now >= stalled)
			{
				return;
			}
			wakeUp = std::min(wakeUp, stalled);
		}
		state.changed.wait_until(lock, wakeUp);
	}
}

#include "Engine/Foundation/Log.h"

#include "Engine/Foundation/ExitOrder.h"
#include "Engine/Foundation/FormattingBuffer.h"
#include "Engine/Foundation/LogEcho.h"
#include "Engine/Foundation/System.h"
#include "Engine/Platform/OwnedFile.h"
#include "Engine/Platform/Types.h"
#include "Engine/Platform/cNeverDestroyed.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace
{
	// Set before the log opens (Log::SetFileName), read on any thread after
	const char* s_fileName = quellon::Log::DefaultFileName;

	// The file stream. Text mode, so a line end is whatever the platform's text files use.
	class cLogStream
	{
	public:
		cLogStream() noexcept = default;
		~cLogStream() { Close(); }
		cLogStream(const cLogStream&) = delete;
		cLogStream& operator=(const cLogStream&) = delete;

		// The folder's log is one run's: a second copy in the same folder leaves it as it was.
		// Text mode: every line break is the platform's own, LF on Linux and CR LF on Windows.
		quellon::Platform::eOwnedFileOpening Open(const char* const i_path, const bool i_append)
		{
			return quellon::Platform::OpenOwnedTextFile(i_path, i_append, m_file);
		}
		bool IsOpen() const noexcept { return m_file != nullptr; }
		void WriteLine(const char* const i_text, const std::size_t i_length)
		{
			// Write errors of the stream are ignored: there is nowhere left to report them
			static_cast<void>(std::fwrite(i_text, 1, i_length, m_file));
			static_cast<void>(std::fputc('\n', m_file));
		}
		void Flush()
		{
			if (m_file)
			{
				static_cast<void>(std::fflush(m_file));
			}
		}
		void Close()
		{
			if (m_file)
			{
				// fclose releases the stream even when its last flush failed
				static_cast<void>(std::fclose(m_file));
				m_file = nullptr;
			}
		}

	private:
		std::FILE* m_file = nullptr;
	};

	// Plain constant-initialized state, valid before any constructor and after every destructor
	alignas(cLogStream) unsigned char s_streamStorage[sizeof(cLogStream)];
	bool s_wasOpenedBefore = false;
	bool s_isStreamDestroyed = false;
	quellon::cResultCode s_cleanUpResult = quellon::ResultCodes::Failure;
	// Why the first opening failed; empty when it did not
	char s_openingFailure[256] = {};
	// Another process had the file: this one never writes it, not even once that one has ended
	// (its log is whole then, and this run has nothing to say in it)
	bool s_isTakenByAnother = false;
	quellon::iLogLineSink* s_lineSink = nullptr;

	void KeepOpeningFailure(const quellon::Platform::eOwnedFileOpening i_opening)
	{
		std::string reason;
		switch (i_opening)
		{
		case quellon::Platform::eOwnedFileOpening::InUse:
			reason = "another copy of the program is running in this folder";
			break;
		case quellon::Platform::eOwnedFileOpening::HeldByAnotherProgram:
			reason = "another program has it open and lets nobody else write to it";
			break;
		case quellon::Platform::eOwnedFileOpening::NotARegularFile:
			reason = "it is not a regular file";
			break;
		default:
			reason = quellon::System::GetLastErrorText(quellon::Platform::GetLastError());
			break;
		}
		// It goes inside a sentence of its own
		while (!reason.empty() && ((reason.back() == '.') || (reason.back() == ' ')))
		{
			reason.pop_back();
		}
		std::snprintf(s_openingFailure, sizeof(s_openingFailure), "%s", reason.c_str());
		s_isTakenByAnother = s_isTakenByAnother || (i_opening == quellon::Platform::eOwnedFileOpening::InUse);
	}

	cLogStream& GetStream()
	{
		return *std::launder(reinterpret_cast<cLogStream*>(s_streamStorage));
	}

	// Opening, writing and flushing are serialized so no line is torn or interleaved. Recursive:
	// Initialize and the close step write through Message. Never destroyed, so messages logged by
	// exit handlers (also after the stream's own) still find it.
	std::recursive_mutex& GetMutex()
	{
		static quellon::Platform::cNeverDestroyed<std::recursive_mutex> s_mutex;
		return s_mutex.Get();
	}

	void RunCloseStep()
	{
		std::lock_guard<std::recursive_mutex> lock(GetMutex());
		cLogStream& stream = GetStream();
		if (!stream.IsOpen())
		{
			s_cleanUpResult = quellon::ResultCodes::Success;
			// A run without its file still shows the terminal every line it had
			quellon::LogEcho::Drain();
			return;
		}
		// The terminal gets the last line first, so that a failure of the echo noticed while it
		// shows what is left still goes into the file before that line
		constexpr char s_lastLine[] = "Closing log file";
		quellon::LogEcho::ReportFailure();
		quellon::LogEcho::Queue(s_lastLine, sizeof(s_lastLine) - 1);
		quellon::LogEcho::Drain();
		quellon::LogEcho::ReportFailure();
		stream.WriteLine(s_lastLine, sizeof(s_lastLine) - 1);
		stream.Flush();
		stream.Close();
		if (stream.IsOpen())
		{
			s_cleanUpResult = quellon::ResultCodes::Failure;
			quellon::Log::Error("Error: Log file did not close");
		}
		else
		{
			s_cleanUpResult = quellon::ResultCodes::Success;
		}
	}

	void RunCloseStepAtExit()
	{
		RunCloseStep();
	}

	// Constructed first of everything in static storage that may log at exit, so its destructor,
	// the stream's exit handler, runs after all of theirs
	class cLogStreamOwner
	{
	public:
		cLogStreamOwner() noexcept
		{
			new (s_streamStorage) cLogStream();
		}
		~cLogStreamOwner()
		{
			std::lock_guard<std::recursive_mutex> lock(GetMutex());
			// The close step writes through Message, so the flag goes up only after it: set
			// before, that line would rebuild the very stream that is being closed
			RunCloseStep();
			s_isStreamDestroyed = true;
			GetStream().~cLogStream();
		}
		cLogStreamOwner(const cLogStreamOwner&) = delete;
		cLogStreamOwner& operator=(const cLogStreamOwner&) = delete;
	};
	cLogStreamOwner s_streamOwner __attribute__((init_priority(QUELLON_EXIT_ORDER_LOG)));

	// A start whose file can't be made says why where somebody may watch: on the terminal, once
	void EchoOpeningFailure(const char* i_reason)
	{
		static bool s_isShown = false;
		if (s_isShown)
		{
			return;
		}
		s_isShown = true;
		char text[256];
		const int length = std::snprintf(text, sizeof(text), "The log file \"%s\" couldn't be opened, so its lines are shown here only: %s",
			s_fileName, i_reason);
		if (length > 0)
		{
			quellon::LogEcho::Queue(text, std::min(static_cast<std::size_t>(length), sizeof(text) - 1));
		}
	}

	quellon::cResultCode WriteLine(const bool i_shouldFlush, const char* const i_format, std::va_list i_arguments) __attribute__((format(printf, 2, 0)));
	quellon::cResultCode WriteLine(const bool i_shouldFlush, const char* const i_format, std::va_list i_arguments)
	{
		using namespace quellon;
		// Formatted outside the lock, on this thread's stack
		Formatting::tBuffer buffer;
		int count;
		const Formatting::eOutcome outcome = Formatting::Format(buffer, i_format, i_arguments, count);
		std::string replacement;
		if (outcome != Formatting::eOutcome::Fits)
		{
			replacement = Formatting::MakeReplacementText(outcome, buffer, i_format, count, "logging buffer");
		}

		const bool fits = outcome == Formatting::eOutcome::Fits;
		const char* const text = fits ? buffer : replacement.data();
		const std::size_t length = fits ? static_cast<std::size_t>(count) : replacement.size();

		std::lock_guard<std::recursive_mutex> lock(GetMutex());
		if (s_lineSink != nullptr)
		{
			s_lineSink->OnLogLine(std::string_view(text, length));
			return fits ? ResultCodes::Success : ResultCodes::Failure;
		}
		cResultCode result = Log::Initialize();
		const bool hasFile = result.IsSuccess();
		if (hasFile)
		{
			GetStream().WriteLine(text, length);
			if (!fits)
			{
				result = ResultCodes::Failure;
			}
		}
		// Without a file the terminal still gets the line: it is then the only place that tells why
		LogEcho::Queue(text, length);
		if (hasFile)
		{
			LogEcho::ReportFailure();
		}
		if (i_shouldFlush && !s_isStreamDestroyed)
		{
			GetStream().Flush();
		}
		return result;
	}
}

quellon::cResultCode quellon::Log::Initialize()
{
	std::lock_guard<std::recursive_mutex> lock(GetMutex());
	if (s_lineSink != nullptr)
	{
		return ResultCodes::Success;
	}
	if (s_isTakenByAnother)
	{
		return ResultCodes::Failure;
	}
	if (s_isStreamDestroyed)
	{
		// A message after the stream's exit handler ran: build the stream again, and close it
		// once more at the very end
		cLogStream& stream = *new (s_streamStorage) cLogStream();
		if (std::atexit(RunCloseStepAtExit) != 0)
		{
			RunCloseStep();
			return ResultCodes::Failure;
		}
		s_isStreamDestroyed = false;
		if (stream.Open(s_fileName, true) != Platform::eOwnedFileOpening::Opened)
		{
			return ResultCodes::Failure;
		}
		Message("Re-opened log file after it had been destroyed");
		stream.Flush();
		return ResultCodes::Success;
	}
	cLogStream& stream = GetStream();
	if (stream.IsOpen())
	{
		return ResultCodes::Success;
	}
	if (s_wasOpenedBefore)
	{
		if (stream.Open(s_fileName, true) != Platform::eOwnedFileOpening::Opened)
		{
			return ResultCodes::Failure;
		}
		Message("Re-opened log file");
		stream.Flush();
		return ResultCodes::Success;
	}
	if (const auto opening = stream.Open(s_fileName, false); opening != Platform::eOwnedFileOpening::Opened)
	{
		KeepOpeningFailure(opening);
		EchoOpeningFailure(s_openingFailure);
		return ResultCodes::Failure;
	}
	s_openingFailure[0] = '\0';
	s_wasOpenedBefore = true;
	Message("Opened log file \"%s\"", s_fileName);
	stream.Flush();
	return ResultCodes::Success;
}

const char* quellon::Log::GetOpeningFailure()
{
	std::lock_guard<std::recursive_mutex> lock(GetMutex());
	return (s_openingFailure[0] != '\0') ? s_openingFailure : nullptr;
}

void quellon::Log::SetLineSink(iLogLineSink* const i_sink)
{
	std::lock_guard<std::recursive_mutex> lock(GetMutex());
	s_lineSink = i_sink;
}

quellon::cResultCode quellon::Log::CleanUp()
{
	std::lock_guard<std::recursive_mutex> lock(GetMutex());
	RunCloseStep();
	return s_cleanUpResult;
}

void quellon::Log::EndForImmediateExit(const bool i_close)
{
	// Never unlocked: the process ends before any other thread could use the stream again
	GetMutex().lock();
	if (i_close)
	{
		RunCloseStep();
	}
	else if (!s_isStreamDestroyed)
	{
		GetStream().Flush();
		LogEcho::Drain();
	}
}

quellon::cResultCode quellon::Log::EchoToTerminal()
{
	return LogEcho::Start();
}

quellon::cResultCode quellon::Log::Message(const char* const i_format, ...)
{
	std::va_list arguments;
	va_start(arguments, i_format);
	const cResultCode result = WriteLine(false, i_format, arguments);
	va_end(arguments);
	return result;
}

quellon::cResultCode quellon::Log::Error(const char* const i_format, ...)
{
	std::va_list arguments;
	va_start(arguments, i_format);
	const cResultCode result = WriteLine(true, i_format, arguments);
	va_end(arguments);
	return result;
}

void quellon::Log::SetFileName(const char* const i_fileName)
{
	s_fileName = ((i_fileName != nullptr) && (i_fileName[0] != '\0')) ? i_fileName : DefaultFileName;
}

const char* quellon::Log::GetFileName()
{
	return s_fileName;
}

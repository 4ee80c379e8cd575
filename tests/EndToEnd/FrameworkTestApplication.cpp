// A small application of the framework's own on the real backend, for the end-to-end suites of the
// framework. What it does is chosen on its command line:
//   --slow-update MS   each loop iteration sleeps MS in UpdateFromInput, so the main thread spends
//                      its time waiting for a frame
//   --size W H         the window's resolution; a large one makes each frame slow to draw on a
//                      software renderer, so the loop spends its time waiting for a submit slot
//   --exit-code N      X held down calls Exit(N) from the loop thread
//   --stuck-log FIFO   once started, the log's file is swapped for the FIFO (whose reader, the test,
//                      never reads) and a thread logs until a write no longer returns: the log then
//                      takes no writes, as on a hung network mount, and its lock stays taken
// Each of the first two holds it in one state, so a test can end it from there. It clears every frame
// to one colour, so a test can see that frames are drawn, and counts the loop's iterations in its log
// at the end.
#include "Engine/Application/Run.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Window.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
	using namespace quellon;

	class cFrameworkTestApplication : public Application::iApplication
	{
	public:
		std::int32_t exitCodeOnX = 0;
		std::uint32_t updateSleepMilliseconds = 0;
		std::uint16_t width = 320;
		std::uint16_t height = 240;
		const char* stuckLogPath = nullptr;

	private:
		std::atomic<std::uint64_t> iterationCount = 0;

		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override
		{
			o_width = width;
			o_height = height;
		}
		void UpdateFromInput() override
		{
			iterationCount.fetch_add(1, std::memory_order_relaxed);
			if ((Platform::GetAsyncKeyState('X') & 0xFFFE) != 0)
			{
				Exit(exitCodeOnX);
			}
			if (updateSleepMilliseconds != 0)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(updateSleepMilliseconds));
			}
		}
		void SubmitRenderData(float, float) override
		{
			Graphics::SetClearColor(0.0f, 0.5f, 1.0f);
		}
		cResultCode Initialize() override
		{
			if (stuckLogPath)
			{
				return MakeTheLogStuck();
			}
			return ResultCodes::Success;
		}
		// The log's descriptor is found by the file it names, then the FIFO takes its place
		cResultCode MakeTheLogStuck()
		{
#if defined(_WIN32)
			Log::Error("--stuck-log is for Linux only");
			return ResultCodes::Failure;
#else
			const int fifo = ::open(stuckLogPath, O_WRONLY | O_CLOEXEC);
			std::error_code error;
			const auto log = std::filesystem::canonical("quellon.log", error);
			int logDescriptor = -1;
			for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
			{
				std::error_code linkError;
				if (std::filesystem::read_symlink(entry.path(), linkError) == log)
				{
					logDescriptor = std::atoi(entry.path().filename().c_str());
				}
			}
			if ((fifo == -1) || (logDescriptor == -1) || (::dup2(fifo, logDescriptor) == -1))
			{
				Log::Error("The log couldn't be swapped for the FIFO");
				return ResultCodes::Failure;
			}
			::close(fifo);
			std::thread([] {
				for (std::uint64_t line = 0;; ++line)
				{
					Log::Error("Line %llu of a log that takes no writes", static_cast<unsigned long long>(line));
				}
			}).detach();
			return ResultCodes::Success;
#endif
		}
		cResultCode CleanUp() override
		{
			Log::Message("The framework test application cleaned up after %llu loop iterations",
				static_cast<unsigned long long>(iterationCount.load()));
			return ResultCodes::Success;
		}
		const char* GetWindowTitle() const override { return "Framework test application"; }
		const char* GetWindowClassName() const override { return "Quellon Framework Test Application Window Class"; }
	};
}

int main(const int i_argumentCount, char** const i_arguments)
{
	int exitCode = 0;
	{
		cFrameworkTestApplication application;
		for (int i = 1; i < i_argumentCount; ++i)
		{
			if ((std::strcmp(i_arguments[i], "--exit-code") == 0) && ((i + 1) < i_argumentCount))
			{
				application.exitCodeOnX = static_cast<std::int32_t>(std::atoi(i_arguments[++i]));
			}
			else if ((std::strcmp(i_arguments[i], "--slow-update") == 0) && ((i + 1) < i_argumentCount))
			{
				application.updateSleepMilliseconds = static_cast<std::uint32_t>(std::atoi(i_arguments[++i]));
			}
			else if ((std::strcmp(i_arguments[i], "--stuck-log") == 0) && ((i + 1) < i_argumentCount))
			{
				application.stuckLogPath = i_arguments[++i];
			}
			else if ((std::strcmp(i_arguments[i], "--size") == 0) && ((i + 2) < i_argumentCount))
			{
				application.width = static_cast<std::uint16_t>(std::atoi(i_arguments[++i]));
				application.height = static_cast<std::uint16_t>(std::atoi(i_arguments[++i]));
			}
		}
		Application::sStartupArguments arguments;
		arguments.instance = Platform::GetProgramInstance();
		arguments.commandLine = "";
		arguments.showCommand = Platform::ShowNormal;
		exitCode = Application::Run(application, arguments);
	}
	return exitCode;
}

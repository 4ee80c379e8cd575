// The application loop on its own thread: its clock, its pace, its end, and Exit while the main
// thread waits for a frame. The main thread's side takes the frames the way the renderer does.
#include "cTestApplication.h"

#include "tests/Foundation/TestDirectory.h"
#include "Engine/Application/ApplicationLoop.h"
#include "Engine/Application/Time.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Sync/cThread.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/sRenderData.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
	using namespace quellon;

	constexpr std::uint64_t s_ticksPerSecond = 1000000;
	// 1/15 s as a float, times 10^6, rounded
	constexpr std::uint64_t s_stepTicks = 66667;
	constexpr float s_stepPeriod = 1.0f / 15.0f;

	float Seconds(const std::uint64_t i_ticks)
	{
		return static_cast<float>(static_cast<double>(i_ticks) / static_cast<double>(s_ticksPerSecond));
	}

	class LoopTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Platform::Test::Reset();
			Platform::Test::SetPerformanceFrequency(s_ticksPerSecond);
			ASSERT_EQ(Time::Initialize(), ResultCodes::Success);
			// The hand-over's events live for the process; every test leaves them as they start
			static const bool s_isHandOverReady = Graphics::InitializeFrameHandOver().IsSuccess();
			ASSERT_TRUE(s_isHandOverReady);
		}
		void TearDown() override
		{
			// The loop has ended; one frame's worth of permission is either waiting to be taken by
			// the main thread or back with the loop thread. Bring it back to the loop thread.
			if (m_loopThread.WaitForExit(Sync::NoTimeOut) == ResultCodes::Success)
			{
				if (Graphics::WaitForSubmitSlot(0) == ResultCodes::Success)
				{
					Graphics::SignalFrameSubmitted();
				}
				Graphics::TakeSubmittedFrame();
			}
			Log::CleanUp();
			Platform::Test::Reset();
		}

		void StartLoop()
		{
			ASSERT_EQ(m_loopThread.Start(&m_application, Application::ApplicationLoopThreadEntry), ResultCodes::Success);
		}

		Tests::cTestDirectory m_directory;
		Tests::cTestApplication m_application;
		Sync::cThread m_loopThread;
	};

	struct sExpectedIteration
	{
		std::uint64_t elapsedTicks;
		const char* calls;
		std::uint64_t realTicks;
		std::uint64_t accumulatedTicks;
	};

	// GCC 12 at -O3 for i686 warns of an overlapping memcpy inside std::string's operator+ in the
	// trace below, which cannot happen: a false positive of -Wrestrict (GCC bugs 105329 and 105651)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
	TEST_F(LoopTest, ClockCountsAStallAsHalfASecondAndRunsAtMostFiveStepsPerIteration)
	{
		// How far the counter moves after each iteration: frames of 1/60 s, a stall of three
		// seconds after the fifth, and a single tick last
		const std::uint64_t advances[] = { 16667, 16667, 16667, 16667, 3000000, 16667, 16667, 1 };
		constexpr unsigned int iterationCount = 9;
		// The counter has run long before the loop starts; the loop's own start is the reference
		Platform::Test::SetPerformanceCounter(5000000);
		m_application.onSubmitRenderData = [&advances](Tests::cTestApplication& io_application, const unsigned int i_iteration) {
			if (i_iteration < iterationCount)
			{
				Platform::Test::AdvancePerformanceCounter(advances[i_iteration - 1]);
			}
			else
			{
				io_application.RequestExit();
			}
		};
		StartLoop();
		std::vector<Graphics::sFrameConstants> frames;
		for (unsigned int i = 0; i < iterationCount; ++i)
		{
			const auto* const frame = Graphics::TakeSubmittedFrame();
			ASSERT_NE(frame, nullptr);
			frames.push_back(frame->frameConstants);
		}
		ASSERT_EQ(m_loopThread.WaitForExit(5000), ResultCodes::Success);

		// Steps run when the accumulator reaches a step: in every fourth frame at first; five after
		// the stall (a sixth of a second stays), the two that stayed next, and one that needs the
		// very last tick. With a time scale of 1 the simulated time plus the accumulator is the
		// real time counted.
		const sExpectedIteration expected[iterationCount] = {
			{ 0, "TIR", 0, 0 },
			{ 16667, "TIR", 16667, 16667 },
			{ 16667, "TIR", 33334, 33334 },
			{ 16667, "TIR", 50001, 50001 },
			{ 16667, "TISFR", 66668, 1 },
			{ 500000, "TISSSSSFR", 566668, 166666 },
			{ 16667, "TISSFR", 583335, 49999 },
			{ 16667, "TIR", 600002, 66666 },
			{ 1, "TISFR", 600003, 0 },
		};
		const auto iterations = m_application.GetIterations();
		ASSERT_EQ(iterations.size(), iterationCount);
		for (unsigned int i = 0; i < iterationCount; ++i)
		{
			SCOPED_TRACE("iteration " + std::to_string(i + 1));
			const auto& iteration = iterations[i];
			EXPECT_EQ(iteration.calls, expected[i].calls);
			EXPECT_FLOAT_EQ(iteration.secondsFromTime, Seconds(expected[i].elapsedTicks));
			for (const float stepLength : iteration.stepLengths)
			{
				EXPECT_EQ(stepLength, s_stepPeriod);
			}
			EXPECT_FLOAT_EQ(iteration.submittedRealSeconds, Seconds(expected[i].realTicks));
			EXPECT_FLOAT_EQ(iteration.submittedAccumulatedSeconds, Seconds(expected[i].accumulatedTicks));
			// Below one step, except where five steps left more
			EXPECT_EQ(iteration.submittedAccumulatedSeconds >= s_stepPeriod, i == 5);
			EXPECT_FLOAT_EQ(frames[i].realSecondsElapsed, Seconds(expected[i].realTicks));
			EXPECT_FLOAT_EQ(frames[i].simulationSecondsElapsed, Seconds(expected[i].realTicks));
		}
		EXPECT_EQ(iterations[5].secondsFromTime, 0.5f);
		EXPECT_EQ(m_application.GetSimulationTicks(), 9 * s_stepTicks);
		EXPECT_EQ(m_application.GetTicksAtIterationStart(), 5000000u + 4 * 16667 + 3000000 + 2 * 16667 + 1);
		EXPECT_EQ(m_application.GetStepPeriodQueryCount(), 1u);
	}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

	TEST_F(LoopTest, TimeScaleFeedsTheSimulationButNotTheRealTime)
	{
		m_application.SetTimeScale(2.0f);
		m_application.onSubmitRenderData = [](Tests::cTestApplication& io_application, const unsigned int i_iteration) {
			if (i_iteration == 1)
			{
				Platform::Test::AdvancePerformanceCounter(50000);
			}
			else
			{
				io_application.RequestExit();
			}
		};
		StartLoop();
		ASSERT_NE(Graphics::TakeSubmittedFrame(), nullptr);
		const auto* const frame = Graphics::TakeSubmittedFrame();
		ASSERT_NE(frame, nullptr);
		ASSERT_EQ(m_loopThread.WaitForExit(5000), ResultCodes::Success);

		// 50000 real ticks are 100000 simulated: one step, and 33333 ticks left
		const auto iterations = m_application.GetIterations();
		ASSERT_EQ(iterations.size(), 2u);
		EXPECT_EQ(iterations[1].calls, "TISFR");
		EXPECT_FLOAT_EQ(iterations[1].secondsFromTime, 0.05f);
		EXPECT_FLOAT_EQ(iterations[1].submittedRealSeconds, 0.05f);
		EXPECT_FLOAT_EQ(iterations[1].submittedAccumulatedSeconds, Seconds(100000 - s_stepTicks));
		EXPECT_FLOAT_EQ(frame->frameConstants.realSecondsElapsed, 0.05f);
		EXPECT_FLOAT_EQ(frame->frameConstants.simulationSecondsElapsed, 0.1f);
	}

	TEST_F(LoopTest, AnIterationWaitsForASubmitSlotBeforeItReadsAnythingAndAnExitRequestedMeanwhileEndsTheLoop)
	{
		StartLoop();
		// The first frame goes out without any wait; the second iteration waits for the main thread
		// to take it before it reads the time or the input, so that what it reads is fresh when drawn
		m_application.WaitForIteration(1);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		m_application.RequestExit();

		// Slices of 250 ms: an unsliced wait would never see the request
		ASSERT_EQ(m_loopThread.WaitForExit(2000), ResultCodes::Success);
		const auto iterations = m_application.GetIterations();
		ASSERT_EQ(iterations.size(), 1u);
		EXPECT_EQ(iterations[0].calls, "TIR");
		EXPECT_TRUE(Platform::Test::GetMessageBoxes().empty());
		Log::CleanUp();
		EXPECT_FALSE(Tests::HasLineStartingWith(Tests::ReadLogLines(), "Failed to wait for graphics data"));
		// The first frame is still there for the main thread
		EXPECT_NE(Graphics::TakeSubmittedFrame(), nullptr);
	}

	// The pace between frames, on the test backend's counter, which moves only when the test moves
	// it: no frame starts before its time, however the threads are scheduled
	struct sPaceCase
	{
		const char* name;
		std::uint64_t periodTicks;
	};

	class LoopPaceTest : public LoopTest, public ::testing::WithParamInterface<sPaceCase> {};

	TEST_P(LoopPaceTest, APacedLoopStartsNoFrameBeforeItsTimeAndAnUnpacedOneNeverWaitsForTheClock)
	{
		const std::uint64_t period = GetParam().periodTicks;
		m_application.SetFramePeriodTicks(period);
		Platform::Test::SetPerformanceCounter(1000000);
		StartLoop();

		// A main thread that takes the frames as fast as they come
		std::atomic<unsigned int> frames = 0;
		std::atomic<bool> isStopping = false;
		std::thread mainSide([&] {
			while (!isStopping && (Graphics::TakeSubmittedFrame() != nullptr))
			{
				++frames;
			}
		});
		if (period == 0)
		{
			// With the clock standing still, frames still come
			const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
			while ((frames < 100) && (std::chrono::steady_clock::now() < giveUpAt))
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			EXPECT_GE(frames.load(), 100u);
		}
		else
		{
			// A clock that moves a millisecond at a time through a fifth of a second, ten periods
			for (int millisecond = 0; millisecond < 200; ++millisecond)
			{
				Platform::Test::AdvancePerformanceCounter(1000);
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		isStopping = true;
		m_application.RequestExit();
		ASSERT_EQ(m_loopThread.WaitForExit(5000), ResultCodes::Success);
		// A frame for a main side that still waits for one; TearDown takes what is left
		if (Graphics::WaitForSubmitSlot(0) == ResultCodes::Success)
		{
			Graphics::SignalFrameSubmitted();
		}
		mainSide.join();

		if (period != 0)
		{
			// The first frame at once, then one per period at most: 11 in 200 ms
			const auto starts = m_application.GetIterationStartTicks();
			ASSERT_GE(starts.size(), 2u);
			EXPECT_LE(starts.size(), 11u);
			for (std::size_t i = 0; i < starts.size(); ++i)
			{
				EXPECT_GE(starts[i], 1000000 + i * period) << "frame " << (i + 1);
			}
		}
	}

	INSTANTIATE_TEST_SUITE_P(Pace, LoopPaceTest,
		::testing::Values(sPaceCase{ "Paced50PerSecond", 20000 }, sPaceCase{ "Unpaced", 0 }),
		[](const ::testing::TestParamInfo<sPaceCase>& i_info) { return std::string(i_info.param.name); });

	TEST_F(LoopTest, AnExitRequestedDuringTheWaitForAFramesTimeEndsTheLoopAtOnce)
	{
		// A frame a thousand seconds away on a clock that stands still
		m_application.SetFramePeriodTicks(1000 * s_ticksPerSecond);
		StartLoop();
		ASSERT_NE(Graphics::TakeSubmittedFrame(), nullptr);
		// The second iteration now waits for its time; nothing moves the clock
		m_application.WaitForIteration(1);
		m_application.RequestExit();
		ASSERT_EQ(m_loopThread.WaitForExit(2000), ResultCodes::Success);
		EXPECT_EQ(m_application.GetIterations().size(), 1u);
		EXPECT_TRUE(Platform::Test::GetMessageBoxes().empty());
	}

	// Exit from the loop thread sends Close synchronously while the main thread may be waiting
	// for a frame; the wait answers the sent message, and the main thread's loop then ends on the
	// Quit with the exit code
	struct sExitCase
	{
		const char* name;
		unsigned int exitIteration;
		// Gives the main thread time to be inside its wait for a frame when Close is sent
		std::chrono::milliseconds delayBeforeExit;
	};

	class LoopExitTest : public LoopTest, public ::testing::WithParamInterface<sExitCase> {};

	TEST_P(LoopExitTest, ExitFromTheLoopThreadEndsTheMainThreadsLoopWithTheExitCode)
	{
		const auto& testCase = GetParam();
		ASSERT_EQ(m_application.CreateMainWindow(), ResultCodes::Success);
		const auto window = m_application.GetMainWindow();
		m_application.onUpdateFromInput = [&testCase](Tests::cTestApplication& io_application, const unsigned int i_iteration) {
			if (i_iteration == testCase.exitIteration)
			{
				std::this_thread::sleep_for(testCase.delayBeforeExit);
				io_application.CallExit(7);
			}
		};
		StartLoop();

		// The main thread's loop, with the renderer's hand-over in place of the drawing
		Platform::sMessage message;
		unsigned int framesTaken = 0;
		while (true)
		{
			if (Platform::PeekMessage(message))
			{
				Platform::TranslateMessage(message);
				Platform::DispatchMessage(message);
				if (message.message == Platform::Messages::Quit)
				{
					break;
				}
			}
			else if (Graphics::TakeSubmittedFrame() != nullptr)
			{
				++framesTaken;
			}
		}

		EXPECT_EQ(static_cast<std::int32_t>(message.wParam), 7);
		// The loop is at most one frame ahead: iteration n began after the main thread took frame n - 2
		EXPECT_GE(framesTaken + 2, testCase.exitIteration);
		EXPECT_FALSE(Platform::Test::GetWindowState(window, *std::make_unique<Platform::Test::sWindowState>()));
		EXPECT_EQ(m_application.GetMainWindow(), nullptr);
		// The iteration that called Exit ends the loop
		ASSERT_EQ(m_loopThread.WaitForExit(2000), ResultCodes::Success);
		EXPECT_TRUE(m_application.IsExitRequested());
		EXPECT_EQ(m_application.GetIterations().size(), testCase.exitIteration);
		EXPECT_TRUE(Platform::Test::GetMessageBoxes().empty());
	}

	INSTANTIATE_TEST_SUITE_P(Exit, LoopExitTest,
		::testing::Values(sExitCase{ "in the first iteration, while the main thread waits for the first frame", 1, std::chrono::milliseconds(100) },
			sExitCase{ "in the fourth iteration, with frames flowing", 4, std::chrono::milliseconds(0) }),
		[](const ::testing::TestParamInfo<sExitCase>& i_info) { return "Iteration" + std::to_string(i_info.param.exitIteration); });
}

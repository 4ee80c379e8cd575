/*
 * Records what each loop iteration calls and lets a test steer it through callbacks.
 * UpdateFromTime appends a new record, and the later slots of that iteration add their letter and
 * values to the last one. One mutex guards the records, the counters and the release flag, so the
 * getters hand out copies taken under the lock. A single condition variable serves both
 * WaitForIteration and the blocking thread, which is why each waits on its own predicate.
 */
#include "cTestApplication.h"

#include "Engine/Application/MainWindow.h"
#include "Engine/Application/Time.h"
#include "Engine/Platform/Window.h"

#include <algorithm>

std::vector<quellon::Tests::sIteration> quellon::Tests::cTestApplication::GetIterations() const
{
	std::lock_guard lock(m_mutex);
	return m_iterations;
}

unsigned int quellon::Tests::cTestApplication::GetStepPeriodQueryCount() const
{
	std::lock_guard lock(m_mutex);
	return m_stepPeriodQueryCount;
}

std::vector<std::uint64_t> quellon::Tests::cTestApplication::GetIterationStartTicks() const
{
	std::lock_guard lock(m_mutex);
	return m_iterationStartTicks;
}

void quellon::Tests::cTestApplication::WaitForIteration(const unsigned int i_iteration) const
{
	std::unique_lock lock(m_mutex);
	// The count is compared with >=, so a caller that arrives late returns at once: with the count
	// at 5, waiting for 3 doesn't block.
	m_changed.wait(lock, [this, i_iteration] { return m_inputIteration >= i_iteration; });
}

quellon::cResultCode quellon::Tests::cTestApplication::CreateMainWindow()
{
	if (const auto result = Time::Initialize(); result.IsFailure())
	{
		return result;
	}
	instance = Platform::GetProgramInstance();
	if (const auto result = Application::MainWindow::Register(instance, TestWindowClassName, largeIcon, smallIcon, mainWindowClass); result.IsFailure())
	{
		return result;
	}
	return Application::MainWindow::Create(instance, TestWindowTitle, mainWindowClass, defaultWidth, defaultHeight, *this, mainWindow);
}

quellon::cResultCode quellon::Tests::cTestApplication::StartBlockingThread()
{
	// The lambda captures nothing and gets the application through the void pointer, so this
	// object must outlive the thread.
	return applicationLoopThread.Start(this, [](void* const io_application) {
		auto& application = *static_cast<cTestApplication*>(io_application);
		std::unique_lock lock(application.m_mutex);
		application.m_changed.wait(lock, [&application] { return application.m_isBlockingThreadReleased; });
	});
}

void quellon::Tests::cTestApplication::ReleaseBlockingThread()
{
	{
		std::lock_guard lock(m_mutex);
		// The flag is never set back, so a blocking thread started after this ends without
		// waiting.
		m_isBlockingThreadReleased = true;
	}
	m_changed.notify_all();
}

void quellon::Tests::cTestApplication::GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const
{
	o_width = defaultWidth;
	o_height = defaultHeight;
}

float quellon::Tests::cTestApplication::GetSimulationStepPeriod() const
{
	{
		std::lock_guard lock(m_mutex);
		++m_stepPeriodQueryCount;
	}
	return iApplication::GetSimulationStepPeriod();
}

// The caller must hold m_mutex, which isn't recursive, so this doesn't lock it. UpdateFromTime
// must have run before, since back() on an empty vector is undefined.
quellon::Tests::sIteration& quellon::Tests::cTestApplication::CurrentIteration()
{
	return m_iterations.back();
}

void quellon::Tests::cTestApplication::UpdateFromTime(const float i_secondCountToIntegrate)
{
	std::lock_guard lock(m_mutex);
	// UpdateFromTime starts every iteration
	m_iterations.emplace_back();
	m_iterationStartTicks.push_back(ticksAtIterationStart);
	CurrentIteration().calls += 'T';
	CurrentIteration().secondsFromTime = i_secondCountToIntegrate;
}

void quellon::Tests::cTestApplication::UpdateFromInput()
{
	unsigned int iteration = 0;
	{
		std::lock_guard lock(m_mutex);
		CurrentIteration().calls += 'I';
		iteration = ++m_inputIteration;
	}
	m_changed.notify_all();
	// Called after the lock is released, so the callback can use GetIterations or the other
	// locking getters without deadlocking.
	if (onUpdateFromInput)
	{
		onUpdateFromInput(*this, iteration);
	}
}

void quellon::Tests::cTestApplication::UpdateSimulationFromInput()
{
	std::lock_guard lock(m_mutex);
	CurrentIteration().calls += 'F';
}

void quellon::Tests::cTestApplication::UpdateSimulationFromTime(const float i_elapsedSecondCount_sinceLastUpdate)
{
	std::lock_guard lock(m_mutex);
	CurrentIteration().calls += 'S';
	CurrentIteration().stepLengths.push_back(i_elapsedSecondCount_sinceLastUpdate);
}

void quellon::Tests::cTestApplication::SubmitRenderData(const float i_elapsedSecondCount_systemTime, const float i_elapsedSecondCount_sinceLastSimulationUpdate)
{
	unsigned int iteration = 0;
	{
		std::lock_guard lock(m_mutex);
		CurrentIteration().calls += 'R';
		CurrentIteration().submittedRealSeconds = i_elapsedSecondCount_systemTime;
		CurrentIteration().submittedAccumulatedSeconds = i_elapsedSecondCount_sinceLastSimulationUpdate;
		// The current record is already in the vector, so its size is the 1-based number: 1 during
		// the first iteration.
		iteration = static_cast<unsigned int>(m_iterations.size());
	}
	if (onSubmitRenderData)
	{
		onSubmitRenderData(*this, iteration);
	}
}

quellon::cResultCode quellon::Tests::cTestApplication::Initialize()
{
	++initializeCount;
	return initializeResult;
}

quellon::cResultCode quellon::Tests::cTestApplication::CleanUp()
{
	++cleanUpCount;
	hadWindowAtCleanUp = Platform::Test::GetWindowState(GetMainWindow(), windowAtCleanUp);
	return cleanUpResult;
}

bool quellon::Tests::HasLineStartingWith(const std::vector<std::string>& i_lines, const std::string& i_start)
{
	return FindLineStartingWith(i_lines, i_start) >= 0;
}

std::ptrdiff_t quellon::Tests::FindLineStartingWith(const std::vector<std::string>& i_lines, const std::string& i_start)
{
	// With position 0, rfind can match only at the start of the line: "b" isn't found in "ab". An
	// empty start matches the first line, if there is one.
	const auto found = std::find_if(i_lines.begin(), i_lines.end(), [&i_start](const std::string& i_line) { return i_line.rfind(i_start, 0) == 0; });
	return (found != i_lines.end()) ? (found - i_lines.begin()) : -1;
}

/*
 * Makes a pseudo-terminal pair and collects what a program writes to the child end. The
 * constructor opens and sets up both ends step by step, and starts the reader thread only when
 * every step has worked, so a joinable thread is the sign of an open terminal. That thread appends
 * to a text which GetText copies under the mutex. HangUp and the destructor both stop the thread
 * before they close the controller.
 */
#include "tests/Support/PseudoTerminal.h"

#include "tests/Support/Waiting.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace quellon::TestSupport
{
	struct cPseudoTerminal::sState
	{
		int controller = -1, child = -1;
		std::string error;
		mutable std::mutex mutex;
		std::string text;
		std::atomic<bool> shouldStop{ false };
		std::thread reader;

		void Read()
		{
			while (!shouldStop)
			{
				pollfd end{ controller, POLLIN, 0 };
				// The time-out of 50 ms makes the loop look at shouldStop regularly even when
				// nothing arrives, so joining the thread doesn't hang on a silent program.
				if (poll(&end, 1, 50) <= 0)
				{
					continue;
				}
				char buffer[4096];
				const ssize_t count = read(controller, buffer, sizeof(buffer));
				if (count > 0)
				{
					std::lock_guard lock(mutex);
					text.append(buffer, static_cast<std::size_t>(count));
				}
				else if ((count < 0) && (errno != EINTR) && (errno != EAGAIN))
				{
					// EIO while no child end is open: nothing to read now, try again later
					std::this_thread::sleep_for(std::chrono::milliseconds(20));
				}
			}
		}
	};

	cPseudoTerminal::cPseudoTerminal() : m_state(std::make_unique<sState>())
	{
		sState& state = *m_state;
		// O_NOCTTY keeps the terminal from becoming the test process's controlling terminal, and
		// O_CLOEXEC closes this descriptor in programs that are started.
		state.controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if ((state.controller < 0) || (grantpt(state.controller) != 0) || (unlockpt(state.controller) != 0))
		{
			state.error = std::string("couldn't make a pseudo-terminal: ") + std::strerror(errno);
			return;
		}
		char name[128];
		if (ptsname_r(state.controller, name, sizeof(name)) != 0)
		{
			state.error = std::string("couldn't name the pseudo-terminal: ") + std::strerror(errno);
			return;
		}
		state.child = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
		termios settings{};
		if ((state.child < 0) || (tcgetattr(state.child, &settings) != 0))
		{
			state.error = std::string("couldn't open ") + name + ": " + std::strerror(errno);
			return;
		}
		// Raw mode turns off output processing, so a "\n" arrives as written and not as "\r\n".
		cfmakeraw(&settings);
		if (tcsetattr(state.child, TCSANOW, &settings) != 0)
		{
			state.error = std::string("couldn't make the pseudo-terminal raw: ") + std::strerror(errno);
			return;
		}
		// The thread refers to the state on the heap, which outlives it because the destructor
		// joins first.
		state.reader = std::thread([&state] { state.Read(); });
	}

	cPseudoTerminal::~cPseudoTerminal()
	{
		m_state->shouldStop = true;
		if (m_state->reader.joinable())
		{
			m_state->reader.join();
		}
		for (const int end : { m_state->child, m_state->controller })
		{
			// After HangUp the controller is -1 and is skipped here, so it isn't closed twice.
			if (end >= 0)
			{
				close(end);
			}
		}
	}

	bool cPseudoTerminal::IsOpen() const
	{
		// Also false after HangUp, which joins the thread.
		return m_state->reader.joinable();
	}

	const std::string& cPseudoTerminal::GetError() const
	{
		return m_state->error;
	}

	int cPseudoTerminal::GetChildEnd() const
	{
		return m_state->child;
	}

	bool cPseudoTerminal::Pause()
	{
		return tcflow(m_state->child, TCOOFF) == 0;
	}

	bool cPseudoTerminal::Resume()
	{
		return tcflow(m_state->child, TCOON) == 0;
	}

	bool cPseudoTerminal::StopBackgroundWriters()
	{
		termios settings{};
		if (tcgetattr(m_state->child, &settings) != 0)
		{
			return false;
		}
		// With TOSTOP set, a background process group that writes to its controlling terminal gets
		// SIGTTOU, which stops it by default.
		settings.c_lflag |= TOSTOP;
		return tcsetattr(m_state->child, TCSANOW, &settings) == 0;
	}

	// Closing the controller is what hangs up the terminal for the programs on it. The text read
	// until then stays available through GetText.
	void cPseudoTerminal::HangUp()
	{
		m_state->shouldStop = true;
		if (m_state->reader.joinable())
		{
			m_state->reader.join();
		}
		if (m_state->controller >= 0)
		{
			close(m_state->controller);
			m_state->controller = -1;
		}
	}

	std::string cPseudoTerminal::GetChildEndName() const
	{
		char name[128];
		return (ptsname_r(m_state->controller, name, sizeof(name)) == 0) ? std::string(name) : std::string();
	}

	std::string cPseudoTerminal::GetText() const
	{
		std::lock_guard lock(m_state->mutex);
		return m_state->text;
	}

	bool cPseudoTerminal::WaitForText(const std::string& i_piece, const std::uint32_t i_timeoutMilliseconds, const std::uint32_t i_intervalMilliseconds) const
	{
		// Each poll searches the whole text from the start, so a piece that arrived before the
		// call is found at once.
		return WaitUntil([&] { return GetText().find(i_piece) != std::string::npos; }, i_timeoutMilliseconds, i_intervalMilliseconds);
	}
}

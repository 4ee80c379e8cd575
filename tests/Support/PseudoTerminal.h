#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quellon::TestSupport
{
	// A pseudo-terminal for a child's standard output (cChildProcess::SetStandardStreams with
	// GetChildEnd). Raw, so the bytes arrive as the child wrote them (no LF to CR LF). A thread
	// of its own reads everything that arrives, unless the terminal is paused: Pause is what
	// Ctrl+S does, output stops and a writer that goes on finds the terminal full.
	class cPseudoTerminal
	{
	public:
		cPseudoTerminal();
		~cPseudoTerminal();
		cPseudoTerminal(const cPseudoTerminal&) = delete;
		cPseudoTerminal& operator=(const cPseudoTerminal&) = delete;

		// False, with the reason in GetError, when the terminal couldn't be made
		bool IsOpen() const;
		const std::string& GetError() const;
		// The end that the child writes to
		int GetChildEnd() const;

		bool Pause();
		bool Resume();
		// What `stty tostop` does: a background job that writes to it is stopped by SIGTTOU
		bool StopBackgroundWriters();
		// The controller's side goes, as when the terminal window is closed: writes fail from now on
		void HangUp();
		// The child end's file name (/dev/pts/N)
		std::string GetChildEndName() const;

		// Everything read so far
		std::string GetText() const;
		// Waits until the text read so far contains the piece (true), or the time-out passes; looks
		// again every i_intervalMilliseconds
		bool WaitForText(const std::string& i_piece, std::uint32_t i_timeoutMilliseconds, std::uint32_t i_intervalMilliseconds = 10) const;

	private:
		struct sState;
		std::unique_ptr<sState> m_state;
	};
}

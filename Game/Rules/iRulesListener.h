#pragma once

namespace quellon
{
	// What shows the rules (the board, the status line) hears of the changes that it must follow at
	// once; the rules call it on the thread that drives them
	class iRulesListener
	{
	public:
		// The buffer and both histories were emptied: a mode change, a clear, a run-mode change or a
		// reload of the table
		virtual void OnHistoriesCleared() = 0;
		// The mode, expiry or the run mode changed, even to the same value
		virtual void OnStatusChanged() = 0;
		virtual void OnRunModeChanged() = 0;

	protected:
		~iRulesListener() = default;
	};
}

#pragma once

// Every fuzz target runs in a fresh temporary directory of its own, because the engine writes
// quellon.log (and the settings runner reads settings.ini) in the current directory.
namespace quellon::Fuzzing
{
	// Once, from LLVMFuzzerInitialize: makes the directory and changes into it
	void EnterWorkingDirectory();
	// After each input: starts the log afresh now and then so a long run can't fill the disk
	void KeepLogSmall();
}

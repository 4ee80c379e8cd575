// settings.ini's contents through the real settings runner: the input is written as settings.ini
// in the target's own directory and processed as the program does at start-up. Whatever the
// script does, an accepted value must lie in 1..65535.
#include "Engine/Application/Settings.h"
#include "fuzz/FuzzerWorkingDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	quellon::Fuzzing::EnterWorkingDirectory();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const i_data, const std::size_t i_size)
{
	using namespace quellon;
	std::FILE* const file = std::fopen("settings.ini", "wb");
	if (!file)
	{
		std::abort();
	}
	if (i_size != 0 && std::fwrite(i_data, 1, i_size, file) != i_size)
	{
		std::abort();
	}
	std::fclose(file);
	const auto result = Settings::ProcessFile();
	if (result.IsSuccess())
	{
		if ((Settings::widthResult.IsSuccess() && Settings::width == 0) || (Settings::heightResult.IsSuccess() && Settings::height == 0))
		{
			std::abort();
		}
	}
	else if (Settings::widthResult.IsSuccess() || Settings::heightResult.IsSuccess())
	{
		std::abort();
	}
	quellon::Fuzzing::KeepLogSmall();
	return 0;
}

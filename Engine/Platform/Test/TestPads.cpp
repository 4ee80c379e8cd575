// Pads that the test plugs in, presses and pulls out; they report through the same state as the
// real readers
#include "Engine/Platform/PadState.h"
#include "Engine/Platform/Pads.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Test/TestState.h"

#include <atomic>

namespace
{
	// The flag is all there is of a reader here: no thread is started, and ConnectPad and
	// SetPadButton work whether or not it is set.
	std::atomic<bool> s_isReaderRunning{ false };
}

bool quellon::Platform::StartPadReader()
{
	s_isReaderRunning.store(true);
	return true;
}

void quellon::Platform::StopPadReader()
{
	s_isReaderRunning.store(false);
	// Goes through every index, whether or not a pad is plugged in there. The tick count is 0
	// because the caller gives no time.
	for (std::size_t index = 0; index < MaxPadCount; ++index)
	{
		PadState::Disconnect(static_cast<std::uint8_t>(index), 0);
	}
}

bool quellon::Platform::Test::IsPadReaderRunning()
{
	return s_isReaderRunning.load();
}

bool quellon::Platform::Test::ConnectPad(const std::string& i_name, std::uint8_t& o_padIndex)
{
	return PadState::Connect(i_name, o_padIndex);
}

void quellon::Platform::Test::DisconnectPad(const std::uint8_t i_padIndex, const std::uint64_t i_ticks)
{
	PadState::Disconnect(i_padIndex, i_ticks);
}

void quellon::Platform::Test::SetPadButton(const std::uint8_t i_padIndex, const ePadButton i_button, const bool i_isDown, const std::uint64_t i_ticks)
{
	PadState::SetButton(i_padIndex, i_button, i_isDown, i_ticks);
}

void quellon::Platform::Test::FailPadOpen(const std::string& i_name, const std::string& i_reason)
{
	PadState::CantOpen(i_name, i_reason);
}

void quellon::Platform::Test::ResetPads()
{
	// Clears the flag directly instead of calling StopPadReader: PadState::Reset follows, so the
	// pads needn't be disconnected one by one.
	s_isReaderRunning.store(false);
	PadState::Reset();
}

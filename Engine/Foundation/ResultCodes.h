#pragma once

#include <cstdint>

namespace quellon
{
	// The outcome of every operation that can fail. Bit 31 set means success; the details of a
	// failure are in the log, the code only carries its category.
	class cResultCode
	{
	public:
		constexpr cResultCode() noexcept = default;
		constexpr explicit cResultCode(const std::uint32_t i_value) noexcept : m_value(i_value) {}

		constexpr bool IsSuccess() const noexcept { return (m_value & 0x80000000u) != 0; }
		constexpr bool IsFailure() const noexcept { return !IsSuccess(); }
		constexpr std::uint32_t GetValue() const noexcept { return m_value; }

		constexpr bool operator==(const cResultCode& i_other) const noexcept = default;

	private:
		// Unset until an operation produced a result
		std::uint32_t m_value = 0x00FF007Fu;
	};

	namespace ResultCodes
	{
		inline constexpr cResultCode Success{ 0x80000015u };
		inline constexpr cResultCode Failure{ 0x007F0016u };
		inline constexpr cResultCode InvalidFile{ 0x007F001Au };
		inline constexpr cResultCode FileMissing{ 0x007F001Cu };
		inline constexpr cResultCode OutOfMemory{ 0x007F001Eu };
		inline constexpr cResultCode TimedOut{ 0x00010022u };
		inline constexpr cResultCode Unset{ 0x00FF007Fu };

		// Clean-up sequences run every step and keep the first failure
		constexpr void KeepFirstFailure(cResultCode& io_result, const cResultCode i_stepResult) noexcept
		{
			if (io_result.IsSuccess() && i_stepResult.IsFailure())
			{
				io_result = i_stepResult;
			}
		}
	}
}

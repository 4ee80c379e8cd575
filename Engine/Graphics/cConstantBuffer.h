#pragma once

#include "Engine/Foundation/ResultCodes.h"

#include <cstdint>

namespace quellon::Graphics
{
	// A uniform buffer bound for the whole run at the binding point that its type names
	class cConstantBuffer
	{
	public:
		// The value is also the uniform block binding point. Type 1 is known but has no contents.
		enum class eType : std::uint8_t
		{
			Frame = 0,
			DrawCall = 2,
		};

		explicit constexpr cConstantBuffer(const eType i_type) noexcept : type(static_cast<std::uint8_t>(i_type)) {}
		// Also runs at program exit, after the renderer's clean-up, when it finds nothing to delete
		~cConstantBuffer();
		cConstantBuffer(const cConstantBuffer&) = delete;
		cConstantBuffer& operator=(const cConstantBuffer&) = delete;

		cResultCode Initialize();
		// Replaces the whole contents with size bytes from i_data; errors are not looked for
		void Update(const void* i_data);
		cResultCode CleanUp();

		std::uint32_t GetSize() const noexcept { return size; }
		std::uint32_t GetBufferId() const noexcept { return bufferId; }
		std::uint8_t GetType() const noexcept { return type; }

	private:
		std::uint32_t size = 0;
		std::uint32_t bufferId = 0;
		std::uint8_t type;
	};
}

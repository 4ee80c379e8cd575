#include "Engine/Graphics/ShaderRegistry.h"

#include "Engine/Foundation/ExitOrder.h"
#include "Engine/Foundation/Log.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
	using namespace quellon;

	// The lock is held only for the list operation itself, never across a file read or OpenGL
	struct sShaderRegistry
	{
		std::mutex lock;
		const Graphics::cShader** entries = nullptr;
		std::size_t count = 0;
		std::size_t capacity = 0;

		// Constant-initialized where the lock allows it (not with MinGW's std::mutex); the shaders are
		// only registered once the program runs
		sShaderRegistry() noexcept = default;
		sShaderRegistry(const sShaderRegistry&) = delete;
		sShaderRegistry& operator=(const sShaderRegistry&) = delete;

		// The final check at program exit: a shader still listed is a reference that some code
		// forgot to give back
		~sShaderRegistry()
		{
			lock.lock();
			if (count != 0)
			{
				Log::Error("Not every shader was released. The program will now crash!");
				std::abort();
			}
			std::free(entries);
			entries = nullptr;
			capacity = 0;
			lock.unlock();
		}
	};

	sShaderRegistry s_shaderRegistry __attribute__((init_priority(QUELLON_EXIT_ORDER_SHADER_REGISTRY)));
}

namespace quellon::Graphics
{
	cResultCode AddToShaderRegistry(cShader* const i_shader)
	{
		const std::lock_guard guard(s_shaderRegistry.lock);
		if (s_shaderRegistry.count == s_shaderRegistry.capacity)
		{
			const std::size_t newCapacity = (s_shaderRegistry.capacity == 0) ? 8 : (s_shaderRegistry.capacity * 2);
			void* const grown = std::realloc(static_cast<void*>(s_shaderRegistry.entries), newCapacity * sizeof(const cShader*));
			if (!grown)
			{
				return ResultCodes::OutOfMemory;
			}
			s_shaderRegistry.entries = static_cast<const cShader**>(grown);
			s_shaderRegistry.capacity = newCapacity;
		}
		s_shaderRegistry.entries[s_shaderRegistry.count++] = i_shader;
		return ResultCodes::Success;
	}

	void RemoveFromShaderRegistry(const cShader* const i_shader)
	{
		const std::lock_guard guard(s_shaderRegistry.lock);
		for (std::size_t i = 0; i < s_shaderRegistry.count; ++i)
		{
			if (s_shaderRegistry.entries[i] == i_shader)
			{
				std::memmove(static_cast<void*>(&s_shaderRegistry.entries[i]), &s_shaderRegistry.entries[i + 1],
					(s_shaderRegistry.count - i - 1) * sizeof(const cShader*));
				--s_shaderRegistry.count;
				return;
			}
		}
	}

	std::vector<const cShader*> GetRegisteredShaders()
	{
		const std::lock_guard guard(s_shaderRegistry.lock);
		return std::vector<const cShader*>(s_shaderRegistry.entries, s_shaderRegistry.entries + s_shaderRegistry.count);
	}
}

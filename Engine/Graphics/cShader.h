#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Graphics/GlslEs.h"
#include "Engine/Graphics/cReferenceCounted.h"

#include <cstdint>
#include <vector>

namespace quellon
{
	struct sDataBuffer;
}

namespace quellon::Graphics
{
	// One compiled vertex or fragment shader, compiled from its source when the program runs.
	// Every live shader is in the shader registry.
	class cShader : private cReferenceCounted<cShader>
	{
	public:
		enum class eType : std::uint8_t
		{
			Vertex = 1,
			Fragment = 2,
		};

		// Main thread. On success o_shader holds a new shader with one reference; on failure null.
		static cResultCode Load(const char* i_path, cShader*& o_shader, eType i_type);
		// Returns the new count; at 0 the shader has left the registry and is gone
		using cReferenceCounted::Release;

		std::uint32_t GetShaderId() const noexcept { return shaderId; }
		eType GetType() const noexcept { return static_cast<eType>(type); }
		// The binding points of its uniform blocks that a program linked with it must set itself
		// (only where shaders are GLSL ES); empty where the source gives them
		const std::vector<sUniformBlockBinding>& GetBlockBindings() const noexcept { return blockBindings; }

	private:
		friend class cReferenceCounted<cShader>;

		cShader() noexcept = default;
		~cShader() = default;
		void Destroy();

		cResultCode Initialize(const char* i_path, const sDataBuffer& i_source);

		std::vector<sUniformBlockBinding> blockBindings;
		std::uint32_t shaderId = 0;
		std::uint8_t type = 0;
	};
}

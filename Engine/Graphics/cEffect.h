#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Graphics/cReferenceCounted.h"

#include <cstdint>

namespace quellon::Graphics
{
	class cShader;

	// A program linked from the standard vertex shader and a chosen fragment shader, with its
	// render states; shared by reference counting (any thread; the last release happens on the main
	// thread)
	class cEffect : public cReferenceCounted<cEffect>
	{
	public:
		enum eRenderState : std::uint8_t
		{
			Blend = 1,
			DepthTest = 2,
			DepthWrite = 4,
			TwoSided = 8,
		};

		// Main thread. On success o_effect holds a new effect with one reference; on failure null.
		static cResultCode Load(const char* i_fragmentShaderPath, cEffect*& o_effect);

		// Main thread: the program and all four render states, every time
		void Bind() const;

		std::uint32_t GetProgram() const noexcept { return program; }
		std::uint8_t GetRenderStates() const noexcept { return renderStates; }
		const cShader* GetVertexShader() const noexcept { return vertexShader; }
		const cShader* GetFragmentShader() const noexcept { return fragmentShader; }

	private:
		friend class cReferenceCounted<cEffect>;

		cEffect() noexcept = default;
		~cEffect() = default;
		void Destroy();

		cResultCode Initialize(const char* i_fragmentShaderPath);
		cResultCode LinkProgram(const char* i_fragmentShaderPath);
		cResultCode CleanUp();

		cShader* vertexShader = nullptr;
		cShader* fragmentShader = nullptr;
		std::uint32_t program = 0;
		std::uint8_t renderStates = 0;
	};
}

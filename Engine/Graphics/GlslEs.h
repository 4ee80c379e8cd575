#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quellon::Graphics
{
	// A uniform block's binding point, which GLSL ES 3.00 can't give in the source: it is set with
	// glUniformBlockBinding once the program is linked
	struct sUniformBlockBinding
	{
		std::string blockName;
		std::uint32_t binding = 0;

		bool operator==(const sUniformBlockBinding&) const = default;
	};

	struct sGlslEsSource
	{
		std::string text;
		std::vector<sUniformBlockBinding> blockBindings;
	};

	// Rewrites a desktop shader (#version 4xx core) as GLSL ES 3.00 for WebGL 2: the version line
	// becomes "#version 300 es" with high precision for floats and integers (both stages must agree
	// for a block they share), a block's "binding = N" moves to o_source.blockBindings, and the
	// locations of the values passed between the stages go (ES allows them only on the vertex
	// stage's inputs and the fragment stage's outputs). On failure returns false with the reason in
	// o_error, and o_source is unspecified.
	bool RewriteAsGlslEs(std::string_view i_source, bool i_isVertexShader, sGlslEsSource& o_source, std::string& o_error);
}

#pragma once

// Whether the system's OpenGL is WebGL 2, whose shaders are GLSL ES 3.00: the renderer rewrites the
// desktop shaders when it loads them (Graphics::RewriteAsGlslEs)
namespace quellon::Platform
{
#ifdef __EMSCRIPTEN__
	inline constexpr bool AreShadersGlslEs = true;
#else
	inline constexpr bool AreShadersGlslEs = false;
#endif
}

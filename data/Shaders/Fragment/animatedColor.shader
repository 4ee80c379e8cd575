#version 420 core

// Pulses once a second between 60 % and 100 % brightness so that the marker catches the eye

layout(std140, binding = 0) uniform FrameConstants
{
	mat4 worldToCamera;
	mat4 cameraToProjected;
	float realSecondsElapsed;
	float simulationSecondsElapsed;
	vec2 padding;
};

in vec4 vertexColor;

layout(location = 0) out vec4 o_color;

void main()
{
	const float twoPi = 6.28318530718;
	// A sine of a large angle loses precision, so only the fraction of the second goes in
	float phase = fract(realSecondsElapsed);
	float brightness = 0.8 + 0.2 * sin(twoPi * phase);
	o_color = vec4(vertexColor.rgb * brightness, vertexColor.a);
}

#version 420 core

// The renderer never asks where inputs and uniform blocks are, so they are fixed here:
// position at location 0, colour at location 1, frame constants at binding 0, draw-call constants at binding 2.

layout(std140, binding = 0) uniform FrameConstants
{
	mat4 worldToCamera;
	mat4 cameraToProjected;
	float realSecondsElapsed;
	float simulationSecondsElapsed;
	vec2 padding;
};

layout(std140, binding = 2) uniform DrawConstants
{
	mat4 localToWorld;
};

layout(location = 0) in vec3 i_position;
layout(location = 1) in vec4 i_color;

out vec4 vertexColor;

void main()
{
	vec4 positionWorld = localToWorld * vec4(i_position, 1.0);
	vec4 positionCamera = worldToCamera * positionWorld;
	gl_Position = cameraToProjected * positionCamera;
	vertexColor = i_color;
}

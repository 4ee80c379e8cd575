#version 420 core

// The shading is baked into the vertex colours, so the colour is used as it comes

in vec4 vertexColor;

layout(location = 0) out vec4 o_color;

void main()
{
	o_color = vertexColor;
}

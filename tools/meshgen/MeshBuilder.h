#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds one mesh in the engine's file format: 16-byte vertices (position, RGBA) and 16-bit
// indices. The format has no normals, so shading is baked into the vertex colours here.
namespace quellon::MeshGen
{
	struct sVector
	{
		float x = 0.0f, y = 0.0f, z = 0.0f;
	};
	sVector operator+(const sVector& i_a, const sVector& i_b);
	sVector operator-(const sVector& i_a, const sVector& i_b);
	sVector operator*(const sVector& i_a, float i_scale);
	float Dot(const sVector& i_a, const sVector& i_b);
	sVector Cross(const sVector& i_a, const sVector& i_b);
	float Length(const sVector& i_a);
	// The zero vector stays zero
	sVector Normalize(const sVector& i_a);

	struct sColor
	{
		std::uint8_t r = 0, g = 0, b = 0, a = 255;
	};

	// The trigonometry that the generators use. The call goes through a volatile value so that the
	// compiler cannot fold it at build time: folded and run-time results may differ in the last bit,
	// and the committed assets must come out byte for byte the same from every build.
	double Sin(double i_radians);
	double Cos(double i_radians);
	double Pow(double i_base, double i_exponent);
	inline constexpr double Pi = 3.14159265358979323846;

	// Where the board's light comes from: the upper left front, so that tops and left sides are lit
	// and bottoms and right sides fall off
	inline constexpr sVector DefaultToLight{ -0.4f, 0.6f, 0.7f };

	// Lambert with an ambient term, the light coming from i_toLight (any length but zero);
	// i_specular adds a highlight for a viewer looking down -z
	sColor Shade(const sColor& i_base, const sVector& i_normal, float i_specular = 0.0f, const sVector& i_toLight = DefaultToLight);

	struct sVertex
	{
		sVector position;
		sColor color;
	};

	class cMeshBuilder
	{
	public:
		std::uint32_t AddVertex(const sVector& i_position, const sColor& i_color);
		void AddTriangle(std::uint32_t i_a, std::uint32_t i_b, std::uint32_t i_c);

		// Flat-shaded faces with vertices of their own, counter-clockwise seen from the front.
		// A face without area adds nothing.
		void AddFlatTriangle(const sVector& i_a, const sVector& i_b, const sVector& i_c, const sColor& i_base);
		void AddFlatQuad(const sVector& i_a, const sVector& i_b, const sVector& i_c, const sVector& i_d, const sColor& i_base);
		// A convex polygon, fanned from its first point
		void AddFlatPolygon(const std::vector<sVector>& i_points, const sColor& i_base);

		const std::vector<sVertex>& GetVertices() const { return m_vertices; }
		const std::vector<std::uint32_t>& GetIndices() const { return m_indices; }

		// The file image: u16 V, u16 I, the vertices, the indices, all little-endian. False (with
		// a reason) when the mesh is empty or does not fit 16-bit counts.
		bool Serialize(std::vector<std::uint8_t>& o_bytes, std::string& o_errorMessage) const;

	private:
		std::vector<sVertex> m_vertices;
		std::vector<std::uint32_t> m_indices;
	};
}

/*
 * Collects coloured vertices and triangle indices and turns them into the bytes of a mesh file.
 * The flat face methods compute a normal from their corners, bake the light into one colour
 * through Shade and store the face through AddVertex and AddTriangle. Nothing is merged or checked
 * against the file's limits while a mesh grows; Serialize does the checking at the end and writes
 * the bytes in a fixed order, whatever the machine's own.
 */
#include "tools/meshgen/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quellon::MeshGen
{
	sVector operator+(const sVector& i_a, const sVector& i_b)
	{
		return { i_a.x + i_b.x, i_a.y + i_b.y, i_a.z + i_b.z };
	}
	sVector operator-(const sVector& i_a, const sVector& i_b)
	{
		return { i_a.x - i_b.x, i_a.y - i_b.y, i_a.z - i_b.z };
	}
	sVector operator*(const sVector& i_a, const float i_scale)
	{
		return { i_a.x * i_scale, i_a.y * i_scale, i_a.z * i_scale };
	}
	float Dot(const sVector& i_a, const sVector& i_b)
	{
		return i_a.x * i_b.x + i_a.y * i_b.y + i_a.z * i_b.z;
	}
	sVector Cross(const sVector& i_a, const sVector& i_b)
	{
		return { i_a.y * i_b.z - i_a.z * i_b.y, i_a.z * i_b.x - i_a.x * i_b.z, i_a.x * i_b.y - i_a.y * i_b.x };
	}
	float Length(const sVector& i_a)
	{
		return std::sqrt(Dot(i_a, i_a));
	}
	sVector Normalize(const sVector& i_a)
	{
		const float length = Length(i_a);
		return (length > 0.0f) ? i_a * (1.0f / length) : sVector{};
	}

	double Sin(const double i_radians)
	{
		volatile double radians = i_radians;
		return std::sin(radians);
	}
	double Cos(const double i_radians)
	{
		volatile double radians = i_radians;
		return std::cos(radians);
	}
	double Pow(const double i_base, const double i_exponent)
	{
		volatile double base = i_base;
		return std::pow(base, i_exponent);
	}

	namespace
	{
		// Clamping comes before the conversion because lit colours can pass 255, and a larger
		// value would wrap around in a byte.
		std::uint8_t ToByte(const float i_value)
		{
			const float clamped = std::clamp(i_value, 0.0f, 255.0f);
			return static_cast<std::uint8_t>(std::lround(clamped));
		}

		void AppendU16(std::vector<std::uint8_t>& io_bytes, const std::uint32_t i_value)
		{
			io_bytes.push_back(static_cast<std::uint8_t>(i_value & 0xFFu));
			io_bytes.push_back(static_cast<std::uint8_t>((i_value >> 8) & 0xFFu));
		}
		// Shifting the bit pattern gives the low byte first on any machine: 1.0f, which is
		// 0x3F800000, is written as 00 00 80 3F.
		void AppendFloat(std::vector<std::uint8_t>& io_bytes, const float i_value)
		{
			std::uint32_t bits = 0;
			std::memcpy(&bits, &i_value, sizeof(bits));
			for (int shift = 0; shift < 32; shift += 8)
			{
				io_bytes.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFFu));
			}
		}
	}

	// The factor runs from 0.4 for a face turned away from the light to 1.2 for one facing it: a
	// channel of 200 becomes 80 or 240, and one of 230 is clamped at 255. Alpha passes through
	// unlit.
	sColor Shade(const sColor& i_base, const sVector& i_normal, const float i_specular, const sVector& i_toLight)
	{
		const sVector toLight = Normalize(i_toLight);
		const sVector normal = Normalize(i_normal);
		const float diffuse = std::max(0.0f, Dot(normal, toLight));
		const float intensity = 0.4f + 0.8f * diffuse;
		float highlight = 0.0f;
		if (i_specular > 0.0f)
		{
			// The highlight peaks where the normal lies halfway between the light and the viewer
			// on +z. The high exponent keeps it small, and it is added equally to the three
			// channels, so it is white.
			const sVector halfway = Normalize(toLight + sVector{ 0.0f, 0.0f, 1.0f });
			const float facing = std::max(0.0f, Dot(normal, halfway));
			highlight = i_specular * 255.0f * static_cast<float>(Pow(facing, 40.0));
		}
		return { ToByte(i_base.r * intensity + highlight), ToByte(i_base.g * intensity + highlight),
			ToByte(i_base.b * intensity + highlight), i_base.a };
	}

	std::uint32_t cMeshBuilder::AddVertex(const sVector& i_position, const sColor& i_color)
	{
		m_vertices.push_back({ i_position, i_color });
		return static_cast<std::uint32_t>(m_vertices.size() - 1);
	}

	// The indices are taken as they are, so a triangle may be added before its vertices; Serialize
	// refuses those that still name none.
	void cMeshBuilder::AddTriangle(const std::uint32_t i_a, const std::uint32_t i_b, const std::uint32_t i_c)
	{
		m_indices.push_back(i_a);
		m_indices.push_back(i_b);
		m_indices.push_back(i_c);
	}

	void cMeshBuilder::AddFlatTriangle(const sVector& i_a, const sVector& i_b, const sVector& i_c, const sColor& i_base)
	{
		// The cross product's length is twice the triangle's area, so this test drops faces whose
		// corners coincide or lie on a line, which have no normal to shade with.
		const sVector normal = Cross(i_b - i_a, i_c - i_a);
		if (Length(normal) <= 1e-9f)
		{
			return;
		}
		const sColor color = Shade(i_base, normal);
		const std::uint32_t first = AddVertex(i_a, color);
		AddVertex(i_b, color);
		AddVertex(i_c, color);
		AddTriangle(first, first + 1, first + 2);
	}

	// The quad is split along the diagonal from a to c, and both halves share four vertices and
	// one colour.
	void cMeshBuilder::AddFlatQuad(const sVector& i_a, const sVector& i_b, const sVector& i_c, const sVector& i_d, const sColor& i_base)
	{
		// The diagonals' cross product is the normal of a planar quad and a fair average otherwise
		const sVector normal = Cross(i_c - i_a, i_d - i_b);
		if (Length(normal) <= 1e-9f)
		{
			return;
		}
		const sColor color = Shade(i_base, normal);
		const std::uint32_t first = AddVertex(i_a, color);
		AddVertex(i_b, color);
		AddVertex(i_c, color);
		AddVertex(i_d, color);
		AddTriangle(first, first + 1, first + 2);
		AddTriangle(first, first + 2, first + 3);
	}

	void cMeshBuilder::AddFlatPolygon(const std::vector<sVector>& i_points, const sColor& i_base)
	{
		if (i_points.size() < 3)
		{
			return;
		}
		sVector normal;
		// The sum over the fan is twice the polygon's area along its normal, so three first points
		// on one line don't spoil it as a single cross product would.
		for (std::size_t i = 1; i + 1 < i_points.size(); ++i)
		{
			normal = normal + Cross(i_points[i] - i_points[0], i_points[i + 1] - i_points[0]);
		}
		if (Length(normal) <= 1e-9f)
		{
			return;
		}
		const sColor color = Shade(i_base, normal);
		const std::uint32_t first = static_cast<std::uint32_t>(m_vertices.size());
		for (const sVector& point : i_points)
		{
			AddVertex(point, color);
		}
		// Five points give the triangles 0 1 2, 0 2 3 and 0 3 4, counted from the first new
		// vertex.
		for (std::uint32_t i = 1; i + 1 < i_points.size(); ++i)
		{
			AddTriangle(first, first + i, first + i + 1);
		}
	}

	bool cMeshBuilder::Serialize(std::vector<std::uint8_t>& o_bytes, std::string& o_errorMessage) const
	{
		o_bytes.clear();
		if (m_vertices.empty() || m_indices.empty())
		{
			o_errorMessage = "the mesh is empty";
			return false;
		}
		// Both counts are stored in 16 bits. Since 65535 / 3 = 21845, that is the most triangles a
		// file can hold.
		if ((m_vertices.size() > 0xFFFFu) || (m_indices.size() > 0xFFFFu))
		{
			o_errorMessage = "the mesh has " + std::to_string(m_vertices.size()) + " vertices and " + std::to_string(m_indices.size())
				+ " indices, but the file holds at most 65535 of each";
			return false;
		}
		// Four bytes of counts, 16 per vertex and 2 per index: a single triangle takes 4 + 48 + 6
		// = 58 bytes.
		o_bytes.reserve(4 + 16 * m_vertices.size() + 2 * m_indices.size());
		AppendU16(o_bytes, static_cast<std::uint32_t>(m_vertices.size()));
		AppendU16(o_bytes, static_cast<std::uint32_t>(m_indices.size()));
		for (const sVertex& vertex : m_vertices)
		{
			AppendFloat(o_bytes, vertex.position.x);
			AppendFloat(o_bytes, vertex.position.y);
			AppendFloat(o_bytes, vertex.position.z);
			o_bytes.push_back(vertex.color.r);
			o_bytes.push_back(vertex.color.g);
			o_bytes.push_back(vertex.color.b);
			o_bytes.push_back(vertex.color.a);
		}
		for (const std::uint32_t index : m_indices)
		{
			// The bytes written so far are discarded, so a failure never leaves half a file image
			// with the caller.
			if (index >= m_vertices.size())
			{
				o_bytes.clear();
				o_errorMessage = "the index " + std::to_string(index) + " names no vertex";
				return false;
			}
			AppendU16(o_bytes, index);
		}
		return true;
	}
}

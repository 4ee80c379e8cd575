#pragma once

#include "Engine/Math/FloatEvaluation.h"

#include <cmath>

namespace quellon::Math
{
	// A position, direction or rate in three dimensions
	struct sVector3
	{
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
	};

	constexpr sVector3 operator+(const sVector3& i_lhs, const sVector3& i_rhs) noexcept
	{
		return sVector3{ i_lhs.x + i_rhs.x, i_lhs.y + i_rhs.y, i_lhs.z + i_rhs.z };
	}

	constexpr sVector3 operator*(const sVector3& i_vector, const float i_scale) noexcept
	{
		return sVector3{ i_vector.x * i_scale, i_vector.y * i_scale, i_vector.z * i_scale };
	}

	constexpr sVector3 operator*(const float i_scale, const sVector3& i_vector) noexcept
	{
		return sVector3{ i_scale * i_vector.x, i_scale * i_vector.y, i_scale * i_vector.z };
	}

	constexpr sVector3 operator-(const sVector3& i_lhs, const sVector3& i_rhs) noexcept
	{
		return sVector3{ i_lhs.x - i_rhs.x, i_lhs.y - i_rhs.y, i_lhs.z - i_rhs.z };
	}

	constexpr sVector3 operator-(const sVector3& i_vector) noexcept
	{
		return sVector3{ -i_vector.x, -i_vector.y, -i_vector.z };
	}

	constexpr float Dot(const sVector3& i_lhs, const sVector3& i_rhs) noexcept
	{
		return (i_lhs.x * i_rhs.x + i_lhs.y * i_rhs.y) + i_lhs.z * i_rhs.z;
	}

	// Right-handed: Cross(x, y) is z
	constexpr sVector3 Cross(const sVector3& i_lhs, const sVector3& i_rhs) noexcept
	{
		return sVector3{ i_lhs.y * i_rhs.z - i_lhs.z * i_rhs.y, i_lhs.z * i_rhs.x - i_lhs.x * i_rhs.z, i_lhs.x * i_rhs.y - i_lhs.y * i_rhs.x };
	}

	inline float GetLength(const sVector3& i_vector) noexcept
	{
		return std::sqrt(Dot(i_vector, i_vector));
	}

	// The same direction at length 1; a vector of length 0 stays as it is, so no NaN ever comes out of
	// a zero vector. Divided by its largest part first, so neither a tiny nor a huge one under- or
	// overflows on the way.
	inline sVector3 GetNormalized(const sVector3& i_vector) noexcept
	{
		const float largest = std::fmax(std::fabs(i_vector.x), std::fmax(std::fabs(i_vector.y), std::fabs(i_vector.z)));
		if (!(largest > 0.0f) || !std::isfinite(largest))
		{
			return i_vector;
		}
		const sVector3 scaled = i_vector * (1.0f / largest);
		return scaled * (1.0f / GetLength(scaled));
	}
}

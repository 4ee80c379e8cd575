/*
 * Gives three floats, zero by default, with component-wise addition and scaling, usable in
 * constant expressions. Including the evaluation check here makes every file that uses vectors
 * refuse to compile with wider float arithmetic.
 */
#pragma once

#include "Engine/Math/FloatEvaluation.h"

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
}

#pragma once

// Independent references for the math tests: rotations and matrix products in double precision,
// written from the textbook definitions rather than from the product's formulas.
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/cQuaternion.h"

#include <array>
#include <cmath>

namespace quellon::Tests
{
	using tVector = std::array<double, 3>;

	// q v q* for a unit quaternion, expanded as v + 2w(u x v) + 2u x (u x v)
	inline tVector RotateByQuaternion(const Math::cQuaternion& i_q, const tVector& i_v)
	{
		const double w = i_q.w, ux = i_q.x, uy = i_q.y, uz = i_q.z;
		const double cx = uy * i_v[2] - uz * i_v[1];
		const double cy = uz * i_v[0] - ux * i_v[2];
		const double cz = ux * i_v[1] - uy * i_v[0];
		const double ccx = uy * cz - uz * cy;
		const double ccy = uz * cx - ux * cz;
		const double ccz = ux * cy - uy * cx;
		return { i_v[0] + 2.0 * (w * cx + ccx), i_v[1] + 2.0 * (w * cy + ccy), i_v[2] + 2.0 * (w * cz + ccz) };
	}

	// M p for a point (w = 1) with M stored column-major
	inline tVector TransformPoint(const Math::cMatrix4x4& i_m, const tVector& i_p)
	{
		tVector result{};
		for (int row = 0; row < 3; ++row)
		{
			result[row] = double(i_m[0 + row]) * i_p[0] + double(i_m[4 + row]) * i_p[1] + double(i_m[8 + row]) * i_p[2]
				+ double(i_m[12 + row]);
		}
		return result;
	}

	// The full 4x4 product a b, column-major
	inline std::array<double, 16> Multiply(const Math::cMatrix4x4& i_a, const Math::cMatrix4x4& i_b)
	{
		std::array<double, 16> result{};
		for (int column = 0; column < 4; ++column)
		{
			for (int row = 0; row < 4; ++row)
			{
				double sum = 0.0;
				for (int k = 0; k < 4; ++k)
				{
					sum += double(i_a[4 * k + row]) * double(i_b[4 * column + k]);
				}
				result[4 * column + row] = sum;
			}
		}
		return result;
	}

	// A float computed the way the math library computes cos, sin, tan and sqrt
	inline float CosInDouble(const float i_x) { return static_cast<float>(std::cos(static_cast<double>(i_x))); }
	inline float SinInDouble(const float i_x) { return static_cast<float>(std::sin(static_cast<double>(i_x))); }
	inline float TanInDouble(const float i_x) { return static_cast<float>(std::tan(static_cast<double>(i_x))); }
	inline float SqrtInDouble(const float i_x) { return static_cast<float>(std::sqrt(static_cast<double>(i_x))); }
}

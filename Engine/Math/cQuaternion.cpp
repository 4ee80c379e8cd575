#include "Engine/Math/cQuaternion.h"

#include <cmath>

namespace quellon::Math
{
	cQuaternion::cQuaternion(const float i_angle, const sVector3& i_axis) noexcept
	{
		const float halfAngle = i_angle * 0.5f;
		// The library functions run in double and round back, so results match on every compiler
		const float cosine = static_cast<float>(std::cos(static_cast<double>(halfAngle)));
		const float sine = static_cast<float>(std::sin(static_cast<double>(halfAngle)));
		w = cosine;
		x = i_axis.x * sine;
		y = i_axis.y * sine;
		z = i_axis.z * sine;
	}

	void cQuaternion::Normalize() noexcept
	{
		const float sum = ((w * w + x * x) + y * y) + z * z;
		const float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
		const float scale = 1.0f / length;
		w *= scale;
		x *= scale;
		y *= scale;
		z *= scale;
	}
}

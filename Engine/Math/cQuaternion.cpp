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

quellon::Math::sVector3 quellon::Math::Rotate(const cQuaternion& i_rotation, const sVector3& i_vector) noexcept
{
	// v + w t + u x t with t = 2 u x v, u the vector part: two cross products instead of q v q*
	const sVector3 u{ i_rotation.x, i_rotation.y, i_rotation.z };
	const sVector3 t = 2.0f * Cross(u, i_vector);
	return (i_vector + i_rotation.w * t) + Cross(u, t);
}

#pragma once

#include "Engine/Math/sVector3.h"

namespace quellon::Math
{
	// A rotation, stored scalar part first. Only unit quaternions are rotations; callers normalise
	// after every change.
	class cQuaternion
	{
	public:
		// The identity
		constexpr cQuaternion() noexcept = default;
		constexpr cQuaternion(const float i_w, const float i_x, const float i_y, const float i_z) noexcept
			: w(i_w), x(i_x), y(i_y), z(i_z) {}
		// The rotation by i_angle radians about i_axis. The axis is not normalised, so an axis whose
		// length is not 1 gives a quaternion whose length is not 1.
		cQuaternion(float i_angle, const sVector3& i_axis) noexcept;

		// Scales to unit length in place
		void Normalize() noexcept;

		float w = 1.0f;
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
	};

	// The Hamilton product: applies i_rhs first, then i_lhs
	constexpr cQuaternion operator*(const cQuaternion& i_lhs, const cQuaternion& i_rhs) noexcept
	{
		const cQuaternion& a = i_lhs;
		const cQuaternion& b = i_rhs;
		return cQuaternion(
			a.w * b.w - ((a.x * b.x + a.y * b.y) + a.z * b.z),
			(a.w * b.x + a.x * b.w) + (a.y * b.z - a.z * b.y),
			(a.w * b.y + a.y * b.w) + (a.z * b.x - a.x * b.z),
			(a.w * b.z + a.z * b.w) + (a.x * b.y - a.y * b.x));
	}

	// i_vector turned by the unit quaternion i_rotation, as cMatrix4x4(i_rotation, {}) turns a point
	sVector3 Rotate(const cQuaternion& i_rotation, const sVector3& i_vector) noexcept;
}

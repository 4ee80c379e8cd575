/*
 * Builds the column-major transforms that take points from a body's space to the world, to the
 * camera and to clip space. The look-at builder assembles a camera-to-world matrix and passes it
 * to the world-to-camera inverse, which holds only for rotation plus translation. Quaternions must
 * have unit length, and the projection needs a nonzero aspect ratio and planes at different
 * distances.
 */
#include "Engine/Math/cMatrix4x4.h"

#include <cmath>

namespace quellon::Math
{
	cMatrix4x4::cMatrix4x4(const cQuaternion& i_orientation, const sVector3& i_translation) noexcept
	{
		const float w = i_orientation.w;
		const float x = i_orientation.x;
		const float y = i_orientation.y;
		const float z = i_orientation.z;
		const float x2 = x + x;
		const float y2 = y + y;
		const float z2 = z + z;

		float* const m = m_elements;
		// Each group of four is a column, the image of one body axis. A quarter turn about z (w =
		// z = 0.7071) gives m[0] = 0 and m[1] = 1: x turns to y.
		m[0] = (1.0f - y * y2) - z * z2;
		m[1] = w * z2 + x * y2;
		m[2] = x * z2 - w * y2;
		m[3] = 0.0f;

		m[4] = x * y2 - w * z2;
		m[5] = (1.0f - x * x2) - z * z2;
		m[6] = y * z2 + w * x2;
		m[7] = 0.0f;

		m[8] = w * y2 + x * z2;
		m[9] = y * z2 - w * x2;
		m[10] = (1.0f - x * x2) - y * y2;
		m[11] = 0.0f;

		m[12] = i_translation.x;
		m[13] = i_translation.y;
		m[14] = i_translation.z;
		m[15] = 1.0f;
	}

	cMatrix4x4 cMatrix4x4::CreateWorldToCamera(const cMatrix4x4& i_cameraToWorld) noexcept
	{
		// The rotation is orthonormal, so its inverse is its transpose; the translation is rotated
		// back and negated
		const float* const M = i_cameraToWorld.m_elements;
		cMatrix4x4 result;
		float* const m = result.m_elements;
		m[0] = M[0];
		m[1] = M[4];
		m[2] = M[8];
		m[3] = 0.0f;

		m[4] = M[1];
		m[5] = M[5];
		m[6] = M[9];
		m[7] = 0.0f;

		m[8] = M[2];
		m[9] = M[6];
		m[10] = M[10];
		m[11] = 0.0f;

		// Minus the eye's dot product with each camera axis, so the eye itself maps to the origin.
		m[12] = (-(M[12] * M[0]) - M[13] * M[1]) - M[14] * M[2];
		m[13] = (-(M[12] * M[4]) - M[13] * M[5]) - M[14] * M[6];
		m[14] = (-(M[12] * M[8]) - M[13] * M[9]) - M[14] * M[10];
		m[15] = 1.0f;
		return result;
	}

	cMatrix4x4 cMatrix4x4::CreatePerspectiveProjection(const float i_verticalFieldOfView_radians, const float i_aspectRatio,
		const float i_zNearPlane, const float i_zFarPlane) noexcept
	{
		const float halfAngle = i_verticalFieldOfView_radians * 0.5f;
		const float yScale = 1.0f / static_cast<float>(std::tan(static_cast<double>(halfAngle)));
		const float xScale = yScale / i_aspectRatio;
		const float zDistanceScale = 1.0f / (i_zNearPlane - i_zFarPlane);

		cMatrix4x4 result;
		float* const m = result.m_elements;
		for (float& element : result.m_elements)
		{
			// Clears the default identity; a 1 left in m[15] would be added to the clip w, which
			// must be just -z.
			element = 0.0f;
		}
		m[0] = xScale;
		m[5] = yScale;
		// With near 1 and far 3 this is -2 and m[14] is -3: z = -1 gives -1 / 1, z = -3 gives 3 /
		// 3.
		m[10] = (i_zNearPlane + i_zFarPlane) * zDistanceScale;
		m[11] = -1.0f;
		m[14] = ((i_zNearPlane + i_zNearPlane) * i_zFarPlane) * zDistanceScale;
		return result;
	}

	cMatrix4x4 cMatrix4x4::CreateLookAt(const sVector3& i_eye, const sVector3& i_target, const sVector3& i_up) noexcept
	{
		// How short a cross product may be before its direction is noise
		constexpr float shortest = 1.0e-6f;
		sVector3 forward = GetNormalized(i_target - i_eye);
		// The length is about 1, or 0 when eye and target coincide, so 0.5 tells them apart.
		if (GetLength(forward) < 0.5f)
		{
			forward = sVector3{ 0.0f, 0.0f, -1.0f };
		}
		sVector3 right = Cross(forward, GetNormalized(i_up));
		if (GetLength(right) < shortest)
		{
			right = Cross(forward, sVector3{ 0.0f, 1.0f, 0.0f });
		}
		if (GetLength(right) < shortest)
		{
			right = Cross(forward, sVector3{ 0.0f, 0.0f, 1.0f });
		}
		right = GetNormalized(right);
		const sVector3 up = Cross(right, forward);

		// The camera's axes in the world: x to the right, y up, z backward (it looks along -z)
		cMatrix4x4 cameraToWorld;
		float* const m = cameraToWorld.m_elements;
		m[0] = right.x;
		m[1] = right.y;
		m[2] = right.z;
		m[4] = up.x;
		m[5] = up.y;
		m[6] = up.z;
		m[8] = -forward.x;
		m[9] = -forward.y;
		m[10] = -forward.z;
		m[12] = i_eye.x;
		m[13] = i_eye.y;
		m[14] = i_eye.z;
		return CreateWorldToCamera(cameraToWorld);
	}
}

#pragma once

#include "Engine/Math/cQuaternion.h"
#include "Engine/Math/sVector3.h"

#include <cstddef>
#include <type_traits>

namespace quellon::Math
{
	// A 4x4 transform, column-major: element (row r, column c) is at index 4 * c + r, and points
	// are column vectors multiplied on the right, so a translation lies in indices 12 to 14.
	// The layout is exactly what the shaders read, so a matrix is uploaded as a plain copy.
	class cMatrix4x4
	{
	public:
		// The identity
		constexpr cMatrix4x4() noexcept = default;
		// The local-to-world transform of a body with this orientation and position
		cMatrix4x4(const cQuaternion& i_orientation, const sVector3& i_translation) noexcept;

		// The inverse of a rigid (rotation and translation only) camera-to-world transform
		static cMatrix4x4 CreateWorldToCamera(const cMatrix4x4& i_cameraToWorld) noexcept;
		// The world-to-camera transform of a camera at i_eye looking at i_target, i_up upward on screen
		// (for Graphics::SetCamera). A target at the eye looks along -z; an up along the view takes
		// the world's y axis, or its z axis when the view runs along y.
		static cMatrix4x4 CreateLookAt(const sVector3& i_eye, const sVector3& i_target, const sVector3& i_up) noexcept;
		// Right-handed, looking along -z, depth from -1 at the near plane to +1 at the far plane
		static cMatrix4x4 CreatePerspectiveProjection(float i_verticalFieldOfView_radians, float i_aspectRatio,
			float i_zNearPlane, float i_zFarPlane) noexcept;

		constexpr float operator[](const std::size_t i_index) const noexcept { return m_elements[i_index]; }
		constexpr const float* GetElements() const noexcept { return m_elements; }

	private:
		float m_elements[16] =
		{
			1.0f, 0.0f, 0.0f, 0.0f,
			0.0f, 1.0f, 0.0f, 0.0f,
			0.0f, 0.0f, 1.0f, 0.0f,
			0.0f, 0.0f, 0.0f, 1.0f,
		};
	};

	static_assert(sizeof(cMatrix4x4) == 16 * sizeof(float));
	static_assert(std::is_standard_layout_v<cMatrix4x4>);
	static_assert(std::is_trivially_copyable_v<cMatrix4x4>);
}

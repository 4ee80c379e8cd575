#pragma once

#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/sBodyState.h"

#include <numbers>

namespace quellon
{
	// A perspective camera; with the default orientation it looks along -z
	struct sCamera
	{
		Motion::sBodyState body;
		// Vertical, in radians
		float fieldOfView = std::numbers::pi_v<float> / 4.0f;
		float nearPlaneDistance = 0.1f;
		float farPlaneDistance = 100.0f;

		// Where the camera would be the offset after its last simulated state, as world-to-camera
		Math::cMatrix4x4 GetWorldToCamera(const float i_timeOffset) const noexcept
		{
			return Math::cMatrix4x4::CreateWorldToCamera(
				Math::cMatrix4x4(body.PredictOrientation(i_timeOffset), body.PredictPosition(i_timeOffset)));
		}

		Math::cMatrix4x4 GetCameraToProjected(const float i_aspectRatio) const noexcept
		{
			return Math::cMatrix4x4::CreatePerspectiveProjection(fieldOfView, i_aspectRatio, nearPlaneDistance, farPlaneDistance);
		}
	};
}

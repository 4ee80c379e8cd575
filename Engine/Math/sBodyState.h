#pragma once

#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/cQuaternion.h"
#include "Engine/Math/sVector3.h"

namespace quellon::Motion
{
	// The state of one rigid body, moved by explicit Euler steps and extrapolated for drawing
	struct sBodyState
	{
		Math::sVector3 position;
		Math::sVector3 velocity;
		Math::sVector3 acceleration;
		// From the body's own frame to the world
		Math::cQuaternion orientation;
		// In the body's own frame; never normalised, so its length scales the spin
		Math::sVector3 angularVelocityAxis{ 0.0f, 1.0f, 0.0f };
		// Radians per second
		float angularSpeed = 0.0f;

		// Advances the state by one step of i_secondCountToIntegrate seconds
		void Update(float i_secondCountToIntegrate) noexcept;

		// Where the body would be i_secondCountToExtrapolate seconds after this state; the
		// acceleration is not used. The state does not change.
		Math::sVector3 PredictPosition(float i_secondCountToExtrapolate) const noexcept;
		Math::cQuaternion PredictOrientation(float i_secondCountToExtrapolate) const noexcept;
		Math::cMatrix4x4 PredictTransform(float i_secondCountToExtrapolate) const noexcept;
	};
}

/*
 * Steps a body's motion and extrapolates it to a later moment. Update changes the state; the
 * Predict methods start from it and leave it alone, and PredictTransform joins the other two into
 * one matrix.
 */
#include "Engine/Math/sBodyState.h"

namespace quellon::Motion
{
	void sBodyState::Update(const float i_secondCountToIntegrate) noexcept
	{
		const float dt = i_secondCountToIntegrate;
		// The position moves with the velocity from before this step
		position = velocity * dt + position;
		velocity = dt * acceleration + velocity;
		{
			const Math::cQuaternion rotation(angularSpeed * dt, angularVelocityAxis);
			// The axis is in the body's frame, so the step's rotation goes on the right, applied
			// before the orientation.
			orientation = orientation * rotation;
			orientation.Normalize();
		}
	}

	Math::sVector3 sBodyState::PredictPosition(const float i_secondCountToExtrapolate) const noexcept
	{
		return i_secondCountToExtrapolate * velocity + position;
	}

	Math::cQuaternion sBodyState::PredictOrientation(const float i_secondCountToExtrapolate) const noexcept
	{
		const Math::cQuaternion rotation(angularSpeed * i_secondCountToExtrapolate, angularVelocityAxis);
		Math::cQuaternion predicted = orientation * rotation;
		predicted.Normalize();
		return predicted;
	}

	Math::cMatrix4x4 sBodyState::PredictTransform(const float i_secondCountToExtrapolate) const noexcept
	{
		return Math::cMatrix4x4(PredictOrientation(i_secondCountToExtrapolate), PredictPosition(i_secondCountToExtrapolate));
	}
}
